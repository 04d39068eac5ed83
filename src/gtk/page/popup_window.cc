/*
 * Opens a separate top-level window for each page that another page opens. The window owns itself:
 * Open creates it and hands back its view for the engine. It is shown at "ready-to-show" with the
 * size the page asked for. It follows the page's title, and it deletes itself from an idle
 * callback after it is hidden, whether by the user or by the page's close.
 */
#include "gtk/page/popup_window.h"

#include <glibmm/main.h>
#include <gtkmm/main.h>

#include "gtk/page/view/silence.h"

namespace tavern::gtk {
namespace {

// Used when the page gives no window size.
constexpr int kDefaultWidth = 800;
constexpr int kDefaultHeight = 600;

// A view related to `opener`, as webkit_web_view_new_with_related_view makes
// it, but with a user content manager of its own: the opener's follows what
// is typed into the opener alone (TypedText).
WebKitWebView* RelatedView(WebKitWebView* opener) {
  // The new view gets its own content manager, so the opener's manager is never shared with it.
  WebKitUserContentManager* manager = webkit_user_content_manager_new();
  auto* view = WEBKIT_WEB_VIEW(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "settings",
      webkit_web_view_get_settings(opener), "website-policies",
      webkit_web_view_get_website_policies(opener), "user-content-manager", manager, nullptr));
  // Drops this function's reference to the manager once it has been handed to the view.
  g_object_unref(manager);
  return view;
}

}  // namespace

// Gives the view and not the window. The window frees itself later, from on_hide.
WebKitWebView* PopupWindow::Open(WebKitWebView* opener) {
  // Sets up gtkmm's wrapper machinery before a Gtk::Window is built here.
  Gtk::Main::init_gtkmm_internals();
  auto* window = new PopupWindow(opener);
  return window->view_;
}

PopupWindow::PopupWindow(WebKitWebView* opener) : view_(RelatedView(opener)) {
  // Takes a reference of the window's own, so the view lasts until the destructor's unref even
  // after the container lets it go.
  g_object_ref_sink(view_);
  set_default_size(kDefaultWidth, kDefaultHeight);
  gtk_container_add(GTK_CONTAINER(gobj()), GTK_WIDGET(view_));
  // The popup's view gets the same silencing of engine questions as the view built in
  // SilenceEngineQuestions.
  SilenceEngineQuestions(view_);
  g_signal_connect(view_, "ready-to-show", G_CALLBACK(OnReadyToShow), this);
  g_signal_connect(view_, "close", G_CALLBACK(OnClose), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(OnTitleChanged), this);
  // A popup that opens another page gets another PopupWindow of its own.
  g_signal_connect(view_, "create", G_CALLBACK(OnCreate), this);
}

PopupWindow::~PopupWindow() {
  // Disconnects before the unref, so no view signal can reach a window being destroyed.
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(view_);
}

void PopupWindow::on_hide() {
  Gtk::Window::on_hide();
  // closing_ makes sure a window hidden more than once schedules its deletion only once.
  if (closing_) return;
  closing_ = true;
  // Not inside the window's own signal: the window goes once it is idle.
  Glib::signal_idle().connect_once([this] { delete this; });
}

void PopupWindow::OnReadyToShow(WebKitWebView* view, gpointer data) {
  auto* window = static_cast<PopupWindow*>(data);
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
  // A width or height of 0 means the page gave no size, so the default size stays.
  if (geometry.width > 0 && geometry.height > 0) {
    window->set_default_size(geometry.width, geometry.height);
  }
  window->show_all();
}

// The page's script closing the window hides it, and on_hide then deletes it.
void PopupWindow::OnClose(WebKitWebView* /*view*/, gpointer data) {
  static_cast<PopupWindow*>(data)->hide();
}

void PopupWindow::OnTitleChanged(GObject* view, GParamSpec* /*property*/, gpointer data) {
  const char* title = webkit_web_view_get_title(WEBKIT_WEB_VIEW(view));
  static_cast<PopupWindow*>(data)->set_title(title != nullptr ? title : "");
}

// Returns the view made by Open, so the new page loads in a fresh popup window.
GtkWidget* PopupWindow::OnCreate(WebKitWebView* view, WebKitNavigationAction* /*action*/,
                                 gpointer /*data*/) {
  return GTK_WIDGET(Open(view));
}

}  // namespace tavern::gtk
