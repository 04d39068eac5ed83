#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtk/page/permissions/notify_question.h"
#include "gtk/page/view/page_layers.h"

namespace tavern::gtk {

// A page's requests to notify, as the program answers them: each request
// goes to `events.request`, which answers it at once or leaves it waiting
// for Answer, with the site's question over the page (Ask) meanwhile. A
// page that moves on, or goes, has its waiting requests refused. Its
// right-click menu offers to take back the answer kept for its site.
class NotifyPermission {
 public:
  struct Events {
    // The page at `address` asks: true allows, false refuses, nullopt waits.
    std::function<std::optional<bool>(const std::string& address)> request;
    // The member answered the question over the page.
    std::function<void(bool allowed)> answered;
    // The member chose the right-click item that takes the answer back.
    std::function<void()> taken_back;
  };

  // Connected before any other handler of `view`'s permission requests.
  NotifyPermission(WebKitWebView* view, PageLayers& layers, Events events);
  ~NotifyPermission();
  NotifyPermission(const NotifyPermission&) = delete;
  NotifyPermission& operator=(const NotifyPermission&) = delete;

  // Shows `question` over the page.
  void Ask(const std::string& question);
  // Answers the waiting requests and takes the question away.
  void Answer(bool allowed);
  NotifyQuestion& question() { return question_; }

  // The right-click item for a site whose answer is kept (`allowed`), of `host`.
  static std::string TakeBackLabel(bool allowed, const std::string& host);

 private:
  static gboolean OnPermissionRequest(WebKitWebView* view, WebKitPermissionRequest* request,
                                      gpointer data);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static gboolean OnContextMenu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                WebKitHitTestResult* hit, gpointer data);

  WebKitWebView* const view_;
  const Events events_;
  NotifyQuestion question_;
  std::vector<WebKitPermissionRequest*> waiting_;
  // False once the page is gone, for a menu item that outlives it.
  const std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavern::gtk
