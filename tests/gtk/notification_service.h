#pragma once

#include <gio/gio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavern::testing {

// A private session bus for one test, and on it, when asked, a desktop
// notification service that records what it is sent. The bus's address is
// the test process's own (DBUS_SESSION_BUS_ADDRESS), until the bus goes.
class NotificationService {
 public:
  struct Notify {
    std::string app_name;
    uint32_t replaces_id = 0;
    std::string app_icon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    std::string desktop_entry;
    // The id the service gave it.
    uint32_t id = 0;
  };

  // Starts the bus; `with_service`: and the service on it, owning its name.
  explicit NotificationService(bool with_service);
  ~NotificationService();
  NotificationService(const NotificationService&) = delete;
  NotificationService& operator=(const NotificationService&) = delete;

  // Whether the service owns its name on the bus.
  bool ready() const { return owned_; }
  const std::vector<Notify>& received() const { return received_; }
  const std::vector<uint32_t>& closed() const { return closed_; }
  // The member clicks notification `id` (its default action).
  void Click(uint32_t id);

 private:
  static void OnMethodCall(GDBusConnection* connection, const char* sender, const char* path,
                           const char* interface, const char* method, GVariant* parameters,
                           GDBusMethodInvocation* invocation, gpointer data);

  GTestDBus* bus_;
  GDBusConnection* connection_ = nullptr;
  guint object_ = 0;
  guint name_ = 0;
  bool owned_ = false;
  uint32_t next_id_ = 1;
  std::vector<Notify> received_;
  std::vector<uint32_t> closed_;
};

}  // namespace tavern::testing
