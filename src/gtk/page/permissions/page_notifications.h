#pragma once

#include <webkit2/webkit2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tavern::gtk {

// The notifications a page shows, sent to the desktop (NotifySites' sink)
// while its site is allowed, each site within its NotifyBudget; one with
// the tag of an earlier one takes its place (the engine closes the earlier
// one, which takes it off the desktop). A click on one
// reaches the page's script and `clicked`; the page's close() and the
// page's end take it off the desktop. A notification that is not shown
// fails nothing for the page.
class PageNotifications {
 public:
  PageNotifications(WebKitWebView* view, std::function<void()> clicked);
  ~PageNotifications();
  PageNotifications(const PageNotifications&) = delete;
  PageNotifications& operator=(const PageNotifications&) = delete;

 private:
  static gboolean OnShowNotification(WebKitWebView* view, WebKitNotification* notification,
                                     gpointer data);
  static void OnClosed(WebKitNotification* notification, gpointer data);
  // Forgets desktop notification `id` and takes it off the desktop.
  void Drop(uint64_t id);

  WebKitWebView* const view_;
  const std::function<void()> clicked_;
  // On the desktop, by id: the page's notification, held.
  std::map<uint64_t, WebKitNotification*> shown_;
  const std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavern::gtk
