#include "gtk/page/full_screen/pointer_lock.h"

#include <glibmm/main.h>

namespace tavern::gtk {
namespace {

constexpr const char* kReleaseNotice = "按 Esc 键释放鼠标指针";
// How long after a click the page may still take the pointer: the time
// other browsers let a page act on a member's gesture.
constexpr gint64 kClickLastsMicroseconds = 5 * G_USEC_PER_SEC;
constexpr const char* kReleaseScript =
    "if (document.pointerLockElement) document.exitPointerLock()";
constexpr const char* kWindowWorld = "tavern-window";
// A page whose process has not answered by then holds the pointer hung.
constexpr unsigned kAnswerMilliseconds = 500;

}  // namespace

PointerLock::PointerLock(WebKitWebView* view, PageNotice& notice) : view_(view), notice_(notice) {
  g_signal_connect(view_, "button-press-event", G_CALLBACK(OnButtonPress), this);
  g_signal_connect(view_, "key-press-event", G_CALLBACK(OnKeyPress), this);
  g_signal_connect(view_, "permission-request", G_CALLBACK(OnPermissionRequest), this);
}

PointerLock::~PointerLock() {
  *alive_ = false;
  g_signal_handlers_disconnect_by_data(view_, this);
}

void PointerLock::Release() {
  notice_.Hide();
  webkit_web_view_evaluate_javascript(view_, kReleaseScript, -1, kWindowWorld, nullptr, nullptr,
                                      nullptr, nullptr);
  ReleaseEvenIfHung();
}

void PointerLock::ReleaseEvenIfHung() {
  if (!given_) return;
  given_ = false;
  auto answered = std::make_shared<bool>(false);
  webkit_web_view_evaluate_javascript(
      view_, "0", -1, kWindowWorld, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<bool>> flag(static_cast<std::shared_ptr<bool>*>(data));
        **flag = true;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
        if (value != nullptr) g_object_unref(value);
      },
      new std::shared_ptr<bool>(answered));
  Glib::signal_timeout().connect_once(
      [this, alive = alive_, answered] {
        if (!*alive || *answered) return;
        // Out of sight for a moment: the engine lets the pointer go at once.
        GtkWidget* view = GTK_WIDGET(view_);
        if (!gtk_widget_get_mapped(view)) return;
        const bool focused = gtk_widget_has_focus(view);
        gtk_widget_hide(view);
        gtk_widget_show(view);
        if (focused) gtk_widget_grab_focus(view);
      },
      kAnswerMilliseconds);
}

gboolean PointerLock::OnButtonPress(GtkWidget* /*widget*/, GdkEventButton* event, gpointer data) {
  if (event->type == GDK_BUTTON_PRESS)
    static_cast<PointerLock*>(data)->clicked_at_ = g_get_monotonic_time();
  return FALSE;
}

gboolean PointerLock::OnKeyPress(GtkWidget* /*widget*/, GdkEventKey* event, gpointer data) {
  auto* lock = static_cast<PointerLock*>(data);
  if (event->keyval == GDK_KEY_Escape) {
    // The engine gives the pointer back; the page may not take it again
    // without another click.
    lock->clicked_at_ = 0;
    lock->notice_.Hide();
    lock->ReleaseEvenIfHung();
  }
  return FALSE;
}

gboolean PointerLock::OnPermissionRequest(WebKitWebView* /*view*/, WebKitPermissionRequest* request,
                                          gpointer data) {
  if (!WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return FALSE;
  auto* lock = static_cast<PointerLock*>(data);
  const gint64 clicked_at = lock->clicked_at_;
  lock->clicked_at_ = 0;
  const bool after_click =
      clicked_at != 0 && g_get_monotonic_time() - clicked_at <= kClickLastsMicroseconds;
  if (after_click && gtk_widget_get_mapped(GTK_WIDGET(lock->view_))) {
    webkit_permission_request_allow(request);
    lock->given_ = true;
    lock->notice_.Show(kReleaseNotice);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

}  // namespace tavern::gtk
