#include "gtk/page/full_screen_requests.h"

#include <utility>

namespace tavern::gtk {
namespace {

constexpr const char* kLeaveNotice = "按 Esc 键退出全屏";
// Run in a world of the program's own, where the page's scripts cannot
// have replaced the document's methods.
constexpr const char* kLeaveScript =
    "if (document.fullscreenElement) document.exitFullscreen().catch(() => {})";
constexpr const char* kWindowWorld = "tavern-window";

}  // namespace

FullScreenRequests::FullScreenRequests(WebKitWebView* view, PageNotice& notice)
    : view_(view), notice_(notice) {
  g_signal_connect(view_, "enter-fullscreen", G_CALLBACK(OnEnter), this);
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
  static_cast<FullScreenRequests*>(data)->Change(false);
}

}  // namespace tavern::gtk
