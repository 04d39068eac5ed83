#include "gtk/page/processes/screen_reader_events.h"

#include <gio/gio.h>

#include <string>

namespace tavern::gtk {
namespace {

// The registry's names for the events, as a screen reader registers them.
constexpr const char* kPageEvents[] = {
    "Object:StateChanged:Focused",  "Object:StateChanged:Checked",  "Object:StateChanged:Selected",
    "Object:StateChanged:Expanded", "Object:TextCaretMoved:",       "Object:TextChanged:Insert",
    "Object:TextChanged:Delete",    "Object:TextSelectionChanged:", "Document:LoadComplete:",
};

// A call of a bus's that must not hold the start up for long.
constexpr int kCallTimeoutMs = 1000;

// The address of the session's accessibility bus; empty where none answers.
std::string AccessibilityBusAddress() {
  GError* error = nullptr;
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (session == nullptr) {
    g_clear_error(&error);
    return {};
  }
  GVariant* reply = g_dbus_connection_call_sync(
      session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", nullptr,
      G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
  g_object_unref(session);
  if (reply == nullptr) {
    g_clear_error(&error);
    return {};
  }
  const gchar* address = nullptr;
  g_variant_get(reply, "(&s)", &address);
  std::string result = address;
  g_variant_unref(reply);
  return result;
}

}  // namespace

void ListenForPageEvents() {
  static bool asked = false;
  if (asked) return;
  asked = true;
  const char* no_bridge = g_getenv("NO_AT_BRIDGE");
  if (no_bridge != nullptr && g_strcmp0(no_bridge, "0") != 0) return;
  const std::string address = AccessibilityBusAddress();
  if (address.empty()) return;
  GError* error = nullptr;
  // Held for the program's life: the registry forgets a listener whose
  // connection closes.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error);
  if (bus == nullptr) {
    g_clear_error(&error);
    return;
  }
  for (const char* event : kPageEvents) {
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry", "org.a11y.atspi.Registry",
        "RegisterEvent", g_variant_new("(s@as)", event, g_variant_new_strv(nullptr, 0)), nullptr,
        G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, &error);
    if (reply == nullptr) {
      g_clear_error(&error);
      return;
    }
    g_variant_unref(reply);
  }
}

}  // namespace tavern::gtk
