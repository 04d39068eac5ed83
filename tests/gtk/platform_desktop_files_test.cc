// Showing a download in its folder asks the desktop's file manager on the
// session bus for the file itself.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gtk/downloads_window/desktop_files.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

constexpr char kFileManagerInterface[] =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' direction='in'/><arg type='s' direction='in'/>"
    "</method></interface></node>";

// A file manager on a private session bus that records what it is asked to show.
class FileManagerOnPrivateBus {
 public:
  FileManagerOnPrivateBus() : bus_(g_test_dbus_new(G_TEST_DBUS_NONE)) {
    g_test_dbus_up(bus_);
    connection_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kFileManagerInterface, nullptr);
    static const GDBusInterfaceVTable kTable = {
        +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
            GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
          auto* self = static_cast<FileManagerOnPrivateBus*>(data);
          GVariantIter* uris = nullptr;
          const gchar* startup = nullptr;
          g_variant_get(parameters, "(as&s)", &uris, &startup);
          const gchar* uri = nullptr;
          while (g_variant_iter_next(uris, "&s", &uri)) self->shown.emplace_back(uri);
          g_variant_iter_free(uris);
          g_dbus_method_invocation_return_value(invocation, nullptr);
        },
        nullptr,
        nullptr,
        {}};
    g_dbus_connection_register_object(connection_, "/org/freedesktop/FileManager1",
                                      node->interfaces[0], &kTable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    owner_ = g_bus_own_name_on_connection(connection_, "org.freedesktop.FileManager1",
                                          G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr, nullptr,
                                          nullptr);
  }
  ~FileManagerOnPrivateBus() {
    g_bus_unown_name(owner_);
    g_object_unref(connection_);
    g_test_dbus_down(bus_);
    g_object_unref(bus_);
  }

  std::vector<std::string> shown;

 private:
  GTestDBus* bus_;
  GDBusConnection* connection_ = nullptr;
  guint owner_ = 0;
};

TEST(DesktopFilesTest, ShowInFolderAsksTheFileManagerToShowTheFile) {
  FileManagerOnPrivateBus file_manager;
  // Once the name is owned, the call finds it.
  ASSERT_TRUE(WaitFor([] {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GVariant* owner = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "NameHasOwner", g_variant_new("(s)", "org.freedesktop.FileManager1"), nullptr,
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    gboolean has = FALSE;
    if (owner != nullptr) {
      g_variant_get(owner, "(b)", &has);
      g_variant_unref(owner);
    }
    g_object_unref(bus);
    return has == TRUE;
  }));
  gtk::ShowInFileManager("/home/m/下载/地图 (1).zip");
  ASSERT_TRUE(WaitFor([&] { return !file_manager.shown.empty(); }));
  EXPECT_EQ(
      file_manager.shown,
      std::vector<std::string>{"file:///home/m/%E4%B8%8B%E8%BD%BD/%E5%9C%B0%E5%9B%BE%20(1).zip"});
}

}  // namespace
}  // namespace tavern::testing
