/*
 * Sends desktop notifications over D-Bus without blocking: the first Show starts an asynchronous
 * session-bus lookup and then a capabilities query, and calls wait in queued_ until both have
 * answered. Each Show gets a local id at once, while the service's own id arrives later in the
 * Notify reply; shown_ links the two so Close, clicks and closed signals find the right entry.
 * Every asynchronous reply passes through Answer, which checks alive_ so that a reply arriving
 * after destruction touches nothing, and waiting_ counts the calls still unanswered.
 */
#include "gtk/desktop_notifications/desktop_notifications.h"

#include <utility>

namespace tavern::gtk {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// The action a click on the notification itself invokes.
constexpr const char* kDefaultAction = "default";

// Used only when the service reads markup, so characters such as < and & show as typed.
std::string Escaped(const std::string& text) {
  gchar* escaped = g_markup_escape_text(text.c_str(), -1);
  std::string out = escaped;
  g_free(escaped);
  return out;
}

}  // namespace

// What an answer of the bus finds when it arrives: the notifications, while
// they are there.
struct DesktopNotifications::Answer {
  std::weak_ptr<bool> alive;
  DesktopNotifications* self;
  std::function<void(GObject* source, GAsyncResult* result)> done;

  static void Arrived(GObject* source, GAsyncResult* result, gpointer data) {
    // Takes ownership of the Answer that Expect allocated, so it is freed on both paths.
    std::unique_ptr<Answer> answer(static_cast<Answer*>(data));
    const std::shared_ptr<bool> alive = answer->alive.lock();
    if (!alive || !*alive) {
      // Finished all the same, to free what the result holds.
      answer->done = nullptr;
      return;
    }
    // waiting_ is only decremented while the object lives.
    --answer->self->waiting_;
    answer->done(source, result);
  }
};

DesktopNotifications::DesktopNotifications(std::string app_name, std::string app_icon,
                                           std::string desktop_entry)
    : app_name_(std::move(app_name)),
      app_icon_(std::move(app_icon)),
      desktop_entry_(std::move(desktop_entry)),
      cancellable_(g_cancellable_new()) {}

DesktopNotifications::~DesktopNotifications() {
  *alive_ = false;
  g_cancellable_cancel(cancellable_);
  g_object_unref(cancellable_);
  if (bus_ != nullptr) {
    if (signals_ != 0) g_dbus_connection_signal_unsubscribe(bus_, signals_);
    g_object_unref(bus_);
  }
}

gpointer DesktopNotifications::Expect(
    std::function<void(GObject* source, GAsyncResult* result)> done) {
  // Counted here and uncounted in Arrived, one for one per call.
  ++waiting_;
  return new Answer{alive_, this, std::move(done)};
}

uint64_t DesktopNotifications::Show(const std::string& summary, const std::string& body,
                                    std::function<void()> clicked) {
  // next_id_ starts at 1, so 0 stays free to mean no notification, as IdOf uses it.
  const uint64_t id = next_id_++;
  shown_[id].clicked = std::move(clicked);
  WhenReady([this, id, summary, body] { SendNotify(id, summary, body); });
  return id;
}

void DesktopNotifications::Close(uint64_t id) {
  const auto found = shown_.find(id);
  if (found == shown_.end()) return;
  // The Notify reply has not come yet; that reply calls Close again once the service id is known.
  if (found->second.service_id == 0) {
    found->second.close_when_known = true;
    return;
  }
  const uint32_t service_id = found->second.service_id;
  // Erased before the close is sent, so a later NotificationClosed signal for this id finds
  // nothing.
  shown_.erase(found);
  WhenReady([this, service_id] { SendClose(service_id); });
}

void DesktopNotifications::WhenReady(std::function<void()> call) {
  if (bus_state_ == Bus::kReady) {
    call();
    return;
  }
  // After a failed bus lookup every later call is dropped.
  if (bus_state_ == Bus::kNone) return;
  queued_.push_back(std::move(call));
  // A further call while connecting only queues; one lookup serves them all.
  if (bus_state_ == Bus::kConnecting) return;
  bus_state_ = Bus::kConnecting;
  g_bus_get(G_BUS_TYPE_SESSION, cancellable_, &Answer::Arrived,
            Expect([this](GObject* /*source*/, GAsyncResult* result) {
              OnBus(g_bus_get_finish(result, nullptr));
            }));
}

void DesktopNotifications::OnBus(GDBusConnection* bus) {
  // Without a bus, queued notifications and their click handlers are dropped, and WhenReady drops
  // all later calls.
  if (bus == nullptr) {
    bus_state_ = Bus::kNone;
    queued_.clear();
    shown_.clear();
    return;
  }
  bus_ = bus;
  // Subscribes to every signal of the service's interface and path; OnSignal filters them by name
  // and type.
  signals_ = g_dbus_connection_signal_subscribe(
      bus_, kService, kInterface, nullptr, kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
      +[](GDBusConnection* /*bus*/, const char* /*sender*/, const char* /*path*/,
          const char* /*interface*/, const char* name, GVariant* parameters,
          gpointer data) { static_cast<DesktopNotifications*>(data)->OnSignal(name, parameters); },
      this, nullptr);
  // Whether the body is read as markup decides how the page's text goes.
  g_dbus_connection_call(bus_, kService, kPath, kInterface, "GetCapabilities", nullptr,
                         G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, cancellable_,
                         &Answer::Arrived, Expect([this](GObject* source, GAsyncResult* result) {
                           GVariant* reply = g_dbus_connection_call_finish(
                               G_DBUS_CONNECTION(source), result, nullptr);
                           if (reply != nullptr) {
                             GVariantIter* capabilities = nullptr;
                             g_variant_get(reply, "(as)", &capabilities);
                             const char* capability = nullptr;
                             while (g_variant_iter_next(capabilities, "&s", &capability)) {
                               if (g_strcmp0(capability, "body-markup") == 0) body_markup_ = true;
                             }
                             g_variant_iter_free(capabilities);
                             g_variant_unref(reply);
                           }
                           // Ready even when the capabilities query fails; body_markup_ then stays
                           // false and bodies go out unescaped.
                           bus_state_ = Bus::kReady;
                           // Moved into a local so the loop runs over a fixed list; queued_ is
                           // left empty and valid.
                           std::vector<std::function<void()>> queued = std::move(queued_);
                           queued_.clear();
                           for (const auto& call : queued) call();
                         }));
}

void DesktopNotifications::SendNotify(uint64_t id, const std::string& summary,
                                      const std::string& body) {
  // The default action is what a click on the notification invokes; it is sent with a label, as
  // actions are passed as key and label pairs.
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  g_variant_builder_add(&actions, "s", kDefaultAction);
  g_variant_builder_add(&actions, "s", "打开");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                        g_variant_new_string(desktop_entry_.c_str()));
  g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string("im.received"));
  const std::string shown_body = body_markup_ ? Escaped(body) : body;
  // Replace id 0 asks for a new notification; expire timeout -1 leaves the timeout to the service.
  GVariant* parameters = g_variant_new("(susssasa{sv}i)", app_name_.c_str(), 0u, app_icon_.c_str(),
                                       summary.c_str(), shown_body.c_str(), &actions, &hints, -1);
  g_dbus_connection_call(
      bus_, kService, kPath, kInterface, "Notify", parameters, G_VARIANT_TYPE("(u)"),
      G_DBUS_CALL_FLAGS_NONE, -1, cancellable_, &Answer::Arrived,
      Expect([this, id](GObject* source, GAsyncResult* result) {
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        uint32_t service_id = 0;
        if (reply != nullptr) {
          g_variant_get(reply, "(u)", &service_id);
          g_variant_unref(reply);
        }
        // If the entry is gone by the time the reply arrives, the reply is ignored.
        const auto found = shown_.find(id);
        if (found == shown_.end()) return;
        if (service_id == 0) {
          // No service: nothing is shown, nothing to wait for.
          shown_.erase(found);
          return;
        }
        found->second.service_id = service_id;
        // A Close asked for while the service id was unknown is carried out now.
        if (found->second.close_when_known) Close(id);
      }));
}

void DesktopNotifications::SendClose(uint32_t service_id) {
  g_dbus_connection_call(
      bus_, kService, kPath, kInterface, "CloseNotification", g_variant_new("(u)", service_id),
      nullptr, G_DBUS_CALL_FLAGS_NONE, -1, cancellable_, &Answer::Arrived,
      Expect([](GObject* source, GAsyncResult* result) {
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
        if (reply != nullptr) g_variant_unref(reply);
      }));
}

uint64_t DesktopNotifications::IdOf(uint32_t service_id) const {
  // A linear search, as shown_ is keyed by the local id.
  for (const auto& [id, shown] : shown_) {
    if (shown.service_id == service_id) return id;
  }
  return 0;
}

void DesktopNotifications::OnSignal(const char* name, GVariant* parameters) {
  if (g_strcmp0(name, "ActionInvoked") == 0 &&
      g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    uint32_t service_id = 0;
    const char* action = nullptr;
    g_variant_get(parameters, "(u&s)", &service_id, &action);
    const uint64_t id = IdOf(service_id);
    // Signals about notifications not in shown_ give 0 here; actions other than the default are
    // ignored.
    if (id == 0 || g_strcmp0(action, kDefaultAction) != 0) return;
    // A copy: the click may close the notification, or the page.
    const std::function<void()> clicked = shown_[id].clicked;
    if (clicked) clicked();
  } else if (g_strcmp0(name, "NotificationClosed") == 0 &&
             g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    uint32_t service_id = 0;
    uint32_t reason = 0;
    g_variant_get(parameters, "(uu)", &service_id, &reason);
    // A service id not in shown_ yields 0, and erasing key 0 does nothing since no local id is 0.
    shown_.erase(IdOf(service_id));
  }
}

}  // namespace tavern::gtk
