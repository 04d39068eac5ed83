#include "gtk/notification_service.h"

#include <cstdlib>
#include <string>

namespace tavern::testing {
namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";

constexpr const char* kInterfaceXml = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
</node>)";

}  // namespace

NotificationService::NotificationService(bool with_service)
    : bus_(g_test_dbus_new(G_TEST_DBUS_NONE)) {
  // The bus unsets DISPLAY as it starts, for a daemon that needs none; the
  // program's pages need it.
  const char* display = g_getenv("DISPLAY");
  const std::string kept_display = display != nullptr ? display : "";
  g_test_dbus_up(bus_);
  if (!kept_display.empty()) g_setenv("DISPLAY", kept_display.c_str(), TRUE);
  if (!with_service) return;
  connection_ = g_dbus_connection_new_for_address_sync(
      g_test_dbus_get_bus_address(bus_),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr);
  if (connection_ == nullptr) std::abort();
  GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr);
  static const GDBusInterfaceVTable vtable = {&OnMethodCall, nullptr, nullptr, {}};
  object_ = g_dbus_connection_register_object(connection_, kPath, node->interfaces[0], &vtable,
                                              this, nullptr, nullptr);
  g_dbus_node_info_unref(node);
  name_ = g_bus_own_name_on_connection(
      connection_, kName, G_BUS_NAME_OWNER_FLAGS_NONE,
      +[](GDBusConnection* /*connection*/, const char* /*name*/, gpointer data) {
        static_cast<NotificationService*>(data)->owned_ = true;
      },
      nullptr, this, nullptr);
}

NotificationService::~NotificationService() {
  if (connection_ != nullptr) {
    g_bus_unown_name(name_);
    g_dbus_connection_unregister_object(connection_, object_);
    g_dbus_connection_close_sync(connection_, nullptr, nullptr);
    g_object_unref(connection_);
  }
  g_test_dbus_down(bus_);
  g_object_unref(bus_);
}

void NotificationService::Click(uint32_t id) {
  g_dbus_connection_emit_signal(connection_, nullptr, kPath, kName, "ActionInvoked",
                                g_variant_new("(us)", id, "default"), nullptr);
  g_dbus_connection_emit_signal(connection_, nullptr, kPath, kName, "NotificationClosed",
                                g_variant_new("(uu)", id, 2u), nullptr);
}

void NotificationService::OnMethodCall(GDBusConnection* /*connection*/, const char* /*sender*/,
                                       const char* /*path*/, const char* /*interface*/,
                                       const char* method, GVariant* parameters,
                                       GDBusMethodInvocation* invocation, gpointer data) {
  auto* self = static_cast<NotificationService*>(data);
  if (g_strcmp0(method, "Notify") == 0) {
    Notify notify;
    const char *app_name, *app_icon, *summary, *body;
    GVariantIter* actions = nullptr;
    GVariant* hints = nullptr;
    gint32 timeout = 0;
    g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app_name, &notify.replaces_id, &app_icon,
                  &summary, &body, &actions, &hints, &timeout);
    notify.app_name = app_name;
    notify.app_icon = app_icon;
    notify.summary = summary;
    notify.body = body;
    const char* action = nullptr;
    while (g_variant_iter_next(actions, "&s", &action)) notify.actions.push_back(action);
    g_variant_iter_free(actions);
    const char* entry = nullptr;
    if (g_variant_lookup(hints, "desktop-entry", "&s", &entry)) notify.desktop_entry = entry;
    g_variant_unref(hints);
    notify.id = notify.replaces_id != 0 ? notify.replaces_id : self->next_id_++;
    self->received_.push_back(notify);
    g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", notify.id));
  } else if (g_strcmp0(method, "CloseNotification") == 0) {
    uint32_t id = 0;
    g_variant_get(parameters, "(u)", &id);
    self->closed_.push_back(id);
    g_dbus_method_invocation_return_value(invocation, nullptr);
  } else if (g_strcmp0(method, "GetCapabilities") == 0) {
    const char* capabilities[] = {"actions", "body"};
    g_dbus_method_invocation_return_value(
        invocation, g_variant_new("(@as)", g_variant_new_strv(capabilities, 2)));
  } else {
    g_dbus_method_invocation_return_value(invocation,
                                          g_variant_new("(ssss)", "recorder", "tests", "1", "1.2"));
  }
}

}  // namespace tavern::testing
