#include "gtk/page/full_screen/full_screen_requests.h"

#include <string>
#include <utility>

#include "gtk/page/processes/page_drawing.h"

namespace tavern::gtk {
namespace {

constexpr const char* kLeaveNotice = "按 Esc 键退出全屏";
// Run in a world of the program's own, where the page's scripts cannot
// have replaced the document's methods.
constexpr const char* kLeaveScript =
    "if (document.fullscreenElement) document.exitFullscreen().catch(() => {})";
constexpr const char* kWindowWorld = "tavern-window";
// Says in that world, from every frame, whether what took the screen is a
// video element: "video" when it is, "" for anything else or nothing. The
// page's own events of that name say nothing.
constexpr const char* kFullScreenHandler = "tavernFullScreen";
constexpr const char* kWatchScript =
    "addEventListener('fullscreenchange', (event) => {"
    " if (!event.isTrusted) return;"
    " const element = document.fullscreenElement;"
    " webkit.messageHandlers.tavernFullScreen.postMessage("
    "  element instanceof HTMLVideoElement ? 'video' : '');"
    "}, true);";

}  // namespace

FullScreenRequests::FullScreenRequests(WebKitWebView* view, PageNotice& notice)
    : view_(view),
      notice_(notice),
      watch_(view, kWindowWorld, kFullScreenHandler, kWatchScript,
             WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, OnMessage, this) {
  g_signal_connect(view_, "enter-fullscreen", G_CALLBACK(OnEnter), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "leave-fullscreen", G_CALLBACK(OnLeave), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
}

FullScreenRequests::~FullScreenRequests() { g_signal_handlers_disconnect_by_data(view_, this); }

void FullScreenRequests::set_handler(std::function<void(bool full_screen)> handler) {
  handler_ = std::move(handler);
}

void FullScreenRequests::Leave() {
  if (!active_) return;
  active_ = false;
  notice_.Hide();
  webkit_web_view_evaluate_javascript(view_, kLeaveScript, -1, kWindowWorld, nullptr, nullptr,
                                      nullptr, nullptr);
}

void FullScreenRequests::DrawAsBefore() {
  if (active_ || !video_composited_) return;
  video_composited_ = false;
  DrawVideoOverTheScreen(webkit_web_view_get_settings(view_), false);
}

void FullScreenRequests::Change(bool full_screen) {
  if (active_ == full_screen) return;
  active_ = full_screen;
  if (full_screen) {
    notice_.Show(kLeaveNotice);
  } else {
    notice_.Hide();
  }
  if (handler_) handler_(full_screen);
}

gboolean FullScreenRequests::OnEnter(WebKitWebView* /*view*/, gpointer data) {
  // Handled: the engine would put the window into full screen itself, with
  // the program's bars still in it, also for a page behind another tab.
  static_cast<FullScreenRequests*>(data)->Change(true);
  return TRUE;
}

void FullScreenRequests::OnMessage(WebKitUserContentManager* /*manager*/,
                                   WebKitJavascriptResult* message, gpointer data) {
  auto* self = static_cast<FullScreenRequests*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(message);
  if (!jsc_value_is_string(value)) return;
  char* said = jsc_value_to_string(value);
  const bool video = std::string(said) == "video";
  g_free(said);
  if (!video) {
    // The page is out of full screen as far as its documents go: drawing
    // changed back while the engine still takes its video out of the
    // screen ends the page process.
    self->DrawAsBefore();
    return;
  }
  // A video in a frame says so from the frame; the top document, whose
  // full screen element is the frame, says "" too, before or after it.
  if (!self->active_ || self->video_composited_) return;
  self->video_composited_ = true;
  DrawVideoOverTheScreen(webkit_web_view_get_settings(self->view_), true);
}

void FullScreenRequests::OnLoadChanged(WebKitWebView* /*view*/, WebKitLoadEvent event,
                                       gpointer data) {
  // Another document: the one whose video had the screen says no more.
  if (event == WEBKIT_LOAD_FINISHED) static_cast<FullScreenRequests*>(data)->DrawAsBefore();
}

gboolean FullScreenRequests::OnLeave(WebKitWebView* /*view*/, gpointer data) {
  static_cast<FullScreenRequests*>(data)->Change(false);
  // Handled: the window is the platform's to put back. The engine ends its
  // own side either way (the page has its keys again).
  return TRUE;
}

void FullScreenRequests::OnWebProcessTerminated(WebKitWebView* /*view*/,
                                                WebKitWebProcessTerminationReason /*reason*/,
                                                gpointer data) {
  // The engine does not say that an ended page left full screen.
  auto* self = static_cast<FullScreenRequests*>(data);
  self->Change(false);
  self->DrawAsBefore();
}

}  // namespace tavern::gtk
