#pragma once

#include <glib.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "gtk/page/full_screen/page_notice.h"

namespace tavern::gtk {

// Gives a page on screen the pointer (pointer lock, for games) when it asks
// right after a click of the member's in it, with a notice that Esc gives it
// back; a page that asks otherwise is refused. A click lets the page take
// the pointer once: after Esc it takes another click. The engine gives the
// pointer back on Esc and when the page leaves the screen.
class PointerLock {
 public:
  // Answers the pointer-lock requests of `view`; must be connected before
  // any other handler of its permission requests.
  PointerLock(WebKitWebView* view, PageNotice& notice);
  ~PointerLock();
  PointerLock(const PointerLock&) = delete;
  PointerLock& operator=(const PointerLock&) = delete;

  // Gives the pointer back, as Esc does in the page.
  void Release();

 private:
  // Makes sure the pointer is given back after the page was asked to: the
  // engine gives it back only once the page's process answers, or when the
  // view leaves the screen.
  void ReleaseEvenIfHung();

  static gboolean OnButtonPress(GtkWidget* widget, GdkEventButton* event, gpointer data);
  static gboolean OnKeyPress(GtkWidget* widget, GdkEventKey* event, gpointer data);
  static gboolean OnPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                      gpointer data);

  WebKitWebView* const view_;
  PageNotice& notice_;
  // When the member last clicked in the page (monotonic µs), while that
  // click has not let the page take the pointer yet; 0 for none.
  gint64 clicked_at_ = 0;
  // The page was given the pointer and may still hold it.
  bool given_ = false;
  // False once the object is gone; callbacks that arrive later hold a copy.
  const std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavern::gtk
