#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tavern::gtk {

// The desktop's notification service (org.freedesktop.Notifications on
// the session bus), reached without ever waiting: the bus is found at the
// first notification, each call answers later, and without a bus or a
// service the notifications are dropped and the program goes on.
class DesktopNotifications {
 public:
  // Notifications of the program named `app_name` with the icon `app_icon`
  // (a name of the icon theme), which the desktop's entry `desktop_entry` describes.
  DesktopNotifications(std::string app_name, std::string app_icon, std::string desktop_entry);
  ~DesktopNotifications();
  DesktopNotifications(const DesktopNotifications&) = delete;
  DesktopNotifications& operator=(const DesktopNotifications&) = delete;

  // Shows `summary` and `body` (plain text); `clicked` runs when the
  // member clicks it. Gives its id here, never 0.
  uint64_t Show(const std::string& summary, const std::string& body, std::function<void()> clicked);
  // Takes notification `id` off the desktop.
  void Close(uint64_t id);
  // How many calls to the bus or the service wait for their answer.
  int waiting() const { return waiting_; }

 private:
  struct Shown {
    // The service's id; 0 until it answers.
    uint32_t service_id = 0;
    std::function<void()> clicked;
    bool close_when_known = false;
  };
  enum class Bus { kUnknown, kConnecting, kReady, kNone };
  struct Answer;

  // The user data of a call whose answer runs `done`, unless the
  // notifications are gone by then; counted as waiting till then.
  gpointer Expect(std::function<void(GObject* source, GAsyncResult* result)> done);

  // Runs `call` once the bus is found and the service's capabilities are
  // known; never without a bus.
  void WhenReady(std::function<void()> call);
  void SendNotify(uint64_t id, const std::string& summary, const std::string& body);
  void SendClose(uint32_t service_id);
  void OnBus(GDBusConnection* bus);
  void OnSignal(const char* name, GVariant* parameters);
  // The notification shown as the service's `service_id`; 0 for none.
  uint64_t IdOf(uint32_t service_id) const;

  const std::string app_name_;
  const std::string app_icon_;
  const std::string desktop_entry_;
  Bus bus_state_ = Bus::kUnknown;
  GDBusConnection* bus_ = nullptr;
  GCancellable* cancellable_;
  guint signals_ = 0;
  // Whether the service reads the body as markup: the page's text is then escaped.
  bool body_markup_ = false;
  std::vector<std::function<void()>> queued_;
  std::map<uint64_t, Shown> shown_;
  uint64_t next_id_ = 1;
  int waiting_ = 0;
  // False once gone: answers that arrive later find it so.
  const std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavern::gtk
