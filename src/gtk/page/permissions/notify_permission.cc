/*
 * Answers a web view's notification permission requests through events_.request. The answer is
 * given at once, or the request is held in waiting_ until Answer or a committed load settles it. A
 * NotifyQuestion bar carries the user's choice on to events_.answered. The right-click menu gets a
 * take-back item when NotifySites keeps an answer for the page's origin. The shared alive_ flag
 * lets menu actions that outlive this object do nothing.
 */
#include "gtk/page/permissions/notify_permission.h"

#include <utility>

#include "gtk/page/permissions/notify_sites.h"
#include "text/shown_host.h"
#include "text/site_origin.h"

namespace tavern::gtk {
namespace {

// Gives an empty string for a view that has no URI yet, so that the callers and OriginOf always
// get a valid string.
std::string ViewUri(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return uri != nullptr ? uri : "";
}

// What the take-back item's action holds.
struct TakeBack {
  // Shares ownership of alive_, so the action can tell whether the NotifyPermission that made it
  // has been destroyed.
  std::weak_ptr<bool> alive;
  // A copy of events_.taken_back, so the action does not need the NotifyPermission object to run
  // it.
  std::function<void()> taken_back;
};

}  // namespace

// events_ is declared before question_, so it is already built when the question's callback can
// first read it.
NotifyPermission::NotifyPermission(WebKitWebView* view, PageLayers& layers, Events events)
    : view_(view), events_(std::move(events)), question_(layers, [this](bool allowed) {
        if (events_.answered) events_.answered(allowed);
      }) {
  // The "permission-request" handler is connected before the other handlers, so it settles
  // notification requests before anything else sees them.
  g_signal_connect(view_, "permission-request", G_CALLBACK(OnPermissionRequest), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  // After the menu is put in the program's words.
  g_signal_connect_after(view_, "context-menu", G_CALLBACK(OnContextMenu), this);
}

// Clears alive_ so that menu items still shown do nothing, and disconnects the view's handlers
// before refusing what waits, so no handler can reach this object afterwards.
NotifyPermission::~NotifyPermission() {
  *alive_ = false;
  g_signal_handlers_disconnect_by_data(view_, this);
  // Each waiting request holds the reference taken in OnPermissionRequest. It is refused, then
  // released.
  for (WebKitPermissionRequest* request : waiting_) {
    webkit_permission_request_deny(request);
    g_object_unref(request);
  }
}

void NotifyPermission::Ask(const std::string& question) { question_.Show(question); }

// Settles every waiting request the same way and drops the reference held on each. With nothing
// waiting, it only hides the bar.
void NotifyPermission::Answer(bool allowed) {
  question_.Hide();
  // The list is taken out and cleared before the loop, so waiting_ is empty even if allow or deny
  // leads to new requests.
  std::vector<WebKitPermissionRequest*> waiting = std::move(waiting_);
  waiting_.clear();
  for (WebKitPermissionRequest* request : waiting) {
    if (allowed) {
      webkit_permission_request_allow(request);
    } else {
      webkit_permission_request_deny(request);
    }
    g_object_unref(request);
  }
}

std::string NotifyPermission::TakeBackLabel(bool allowed, const std::string& host) {
  return allowed ? "不再接收 " + host + " 的通知" : "重新询问 " + host + " 能否发送通知";
}

// Requests of other kinds return FALSE, which leaves them to the view's other handlers. A
// notification request always returns TRUE, so no other handler decides it.
gboolean NotifyPermission::OnPermissionRequest(WebKitWebView* view,
                                               WebKitPermissionRequest* request, gpointer data) {
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return FALSE;
  auto* self = static_cast<NotifyPermission*>(data);
  // Without a request callback the request is refused.
  const std::optional<bool> answer =
      self->events_.request ? self->events_.request(ViewUri(view)) : std::optional<bool>(false);
  if (answer == true) {
    webkit_permission_request_allow(request);
  } else if (answer == false) {
    webkit_permission_request_deny(request);
  } else {
    // A reference is taken so the request outlives this signal. Answer or the destructor releases
    // it.
    self->waiting_.push_back(WEBKIT_PERMISSION_REQUEST(g_object_ref(request)));
  }
  return TRUE;
}

void NotifyPermission::OnLoadChanged(WebKitWebView* /*view*/, WebKitLoadEvent event,
                                     gpointer data) {
  // The document that asked is gone: so are its requests and its question.
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<NotifyPermission*>(data)->Answer(false);
}

// Connected after the other handlers, so the take-back item is added at the end of the menu as
// those handlers left it.
gboolean NotifyPermission::OnContextMenu(WebKitWebView* view, WebKitContextMenu* menu,
                                         GdkEvent* /*event*/, WebKitHitTestResult* /*hit*/,
                                         gpointer data) {
  auto* self = static_cast<NotifyPermission*>(data);
  const std::optional<SiteOrigin> origin = OriginOf(ViewUri(view));
  // A URI that gives no origin leaves the menu unchanged.
  if (!origin) return FALSE;
  const std::optional<bool> kept = NotifySites::Get().AnswerFor(origin->Key());
  // With no answer kept for the site, there is nothing to take back.
  if (!kept) return FALSE;
  // A new action is made each time the menu opens. Its TakeBack is deleted by the destroy notify
  // when the signal closure goes.
  GSimpleAction* action = g_simple_action_new("notify-take-back", nullptr);
  g_signal_connect_data(
      action, "activate",
      G_CALLBACK(+[](GSimpleAction* /*action*/, GVariant* /*parameter*/, gpointer take_back) {
        const auto* t = static_cast<TakeBack*>(take_back);
        // Runs taken_back only while the owning NotifyPermission is alive and alive_ is still
        // true.
        if (!t->alive.expired() && *t->alive.lock() && t->taken_back) t->taken_back();
      }),
      new TakeBack{self->alive_, self->events_.taken_back},
      +[](gpointer take_back, GClosure* /*closure*/) { delete static_cast<TakeBack*>(take_back); },
      GConnectFlags(0));
  // The label depends on the kept answer: one wording for an allowed site, another for a refused
  // site.
  const std::string label = TakeBackLabel(*kept, ShownHost(origin->host));
  webkit_context_menu_append(menu, webkit_context_menu_item_new_separator());
  webkit_context_menu_append(
      menu, webkit_context_menu_item_new_from_gaction(G_ACTION(action), label.c_str(), nullptr));
  // Drops this function's own reference to the action after it is given to the menu item.
  g_object_unref(action);
  // Returns FALSE so the menu is still shown.
  return FALSE;
}

}  // namespace tavern::gtk
