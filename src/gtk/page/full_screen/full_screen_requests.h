#pragma once

#include <webkit2/webkit2.h>

#include <functional>

#include "gtk/page/full_screen/page_notice.h"
#include "gtk/page/view/world_script.h"

namespace tavern::gtk {

// A page's asks to show one of its elements over the whole screen
// (element.requestFullscreen(), a video player's own button) and to leave it
// again. The engine does not change the window: the window's mode is the
// platform's, told through the handler.
class FullScreenRequests {
 public:
  // The requests of `view`; `notice` says how to leave while the page has
  // the screen.
  FullScreenRequests(WebKitWebView* view, PageNotice& notice);
  ~FullScreenRequests();
  FullScreenRequests(const FullScreenRequests&) = delete;
  FullScreenRequests& operator=(const FullScreenRequests&) = delete;

  // Called with true when the page takes the screen, false when it leaves it
  // by itself (its script, a navigation, its process ending).
  void set_handler(std::function<void(bool full_screen)> handler);
  // Whether the page has the screen now, as far as it has said.
  bool active() const { return active_; }
  // Takes the page out of full screen after the window left it first; the
  // handler is not called for it.
  void Leave();

 private:
  void Change(bool full_screen);
  // Out of full screen, the page draws as it did before a video had the screen.
  void DrawAsBefore();

  static gboolean OnEnter(WebKitWebView* view, gpointer data);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static void OnMessage(WebKitUserContentManager* manager, WebKitJavascriptResult* message,
                        gpointer data);
  static gboolean OnLeave(WebKitWebView* view, gpointer data);
  static void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                     gpointer data);

  WebKitWebView* const view_;
  PageNotice& notice_;
  std::function<void(bool)> handler_;
  bool active_ = false;
  // Whether the page is drawn composited for a video element that had the
  // screen: until the page says its documents are out of full screen.
  bool video_composited_ = false;
  // Last, so that it goes first.
  WorldScript watch_;
};

}  // namespace tavern::gtk
