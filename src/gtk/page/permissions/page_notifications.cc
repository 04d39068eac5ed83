/*
 * Sends a page's "show-notification" signals to NotifySites' sink, but only for an allowed site
 * with budget left and a sink that can show. Each shown notification is held in shown_ by the id
 * the sink returns. Its click goes back to the page and to clicked_. Its "closed" signal, or the
 * destructor, goes through Drop, which forgets it and closes it on the desktop. The alive_ flag
 * stops click callbacks that come after this object is gone.
 */
#include "gtk/page/permissions/page_notifications.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "gtk/page/permissions/notify_sites.h"
#include "text/shown_host.h"
#include "text/site_origin.h"

namespace tavern::gtk {
namespace {

// Turns a null C string into an empty string.
std::string Text(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

PageNotifications::PageNotifications(WebKitWebView* view, std::function<void()> clicked)
    : view_(view), clicked_(std::move(clicked)) {
  g_signal_connect(view_, "show-notification", G_CALLBACK(OnShowNotification), this);
}

// Clears alive_ so sink click callbacks do nothing from now on.
PageNotifications::~PageNotifications() {
  *alive_ = false;
  g_signal_handlers_disconnect_by_data(view_, this);
  // The ids are copied first because Drop erases from shown_, which would break a loop over the
  // map itself.
  std::vector<uint64_t> ids;
  for (const auto& [id, notification] : shown_) ids.push_back(id);
  for (const uint64_t id : ids) Drop(id);
}

gboolean PageNotifications::OnShowNotification(WebKitWebView* view,
                                               WebKitNotification* notification, gpointer data) {
  auto* self = static_cast<PageNotifications*>(data);
  NotifySites& sites = NotifySites::Get();
  const char* uri = webkit_web_view_get_uri(view);
  const std::optional<SiteOrigin> origin = OriginOf(Text(uri));
  // Taken back while the page's process still held the answer, or over
  // the site's budget: not shown, and the page is told nothing.
  if (!origin || sites.AnswerFor(origin->Key()) != true || !sites.sink().show) return TRUE;
  // The budget gets milliseconds, because g_get_monotonic_time gives microseconds.
  if (!sites.budget().TryTake(origin->Key(), g_get_monotonic_time() / 1000)) return TRUE;

  // The reference is released in Drop.
  g_object_ref(notification);
  // A weak copy, so the click callback does not keep the flag's owner from being destroyed.
  const std::weak_ptr<bool> alive = self->alive_;
  const uint64_t id = sites.sink().show(
      {ShownHost(origin->host), Text(webkit_notification_get_title(notification)),
       Text(webkit_notification_get_body(notification))},
      [self, alive, notification] {
        // The PageNotifications object has been destroyed, so self must not be used.
        if (alive.expired() || !*alive.lock()) return;
        // Replaced or closed meanwhile: no longer the page's to hear.
        if (std::none_of(self->shown_.begin(), self->shown_.end(),
                         [&](const auto& each) { return each.second == notification; }))
          return;
        // Tells the page's script about the click before the program's clicked_ runs.
        webkit_notification_clicked(notification);
        if (self->clicked_) self->clicked_();
      });
  // Keyed by the sink's id, which the sink promises is never 0.
  self->shown_[id] = notification;
  // Uses self as the data so that Drop can disconnect exactly this handler.
  g_signal_connect(notification, "closed", G_CALLBACK(OnClosed), self);
  return TRUE;
}

void PageNotifications::OnClosed(WebKitNotification* notification, gpointer data) {
  auto* self = static_cast<PageNotifications*>(data);
  // Returns right after Drop, because Drop erases the entry and the loop's iterator would no
  // longer be valid.
  for (const auto& [id, shown] : self->shown_) {
    if (shown == notification) {
      self->Drop(id);
      return;
    }
  }
}

// An unknown id does nothing, so a second Drop for the same id is harmless.
void PageNotifications::Drop(uint64_t id) {
  const auto found = shown_.find(id);
  if (found == shown_.end()) return;
  WebKitNotification* notification = found->second;
  shown_.erase(found);
  // Disconnected before the unref, so a later "closed" signal cannot reach this object.
  g_signal_handlers_disconnect_by_data(notification, this);
  g_object_unref(notification);
  // Closes the notification on the desktop only when the sink can close.
  if (NotifySites::Get().sink().close) NotifySites::Get().sink().close(id);
}

}  // namespace tavern::gtk
