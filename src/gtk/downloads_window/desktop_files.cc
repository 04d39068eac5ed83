/*
 * Opens a file with the desktop's default application, or asks the session bus's
 * org.freedesktop.FileManager1 service to show it selected. ShowInFileManager builds the ShowItems
 * arguments and puts them, with the path, in a heap ShowItemsCall that travels through two async
 * callbacks. OnSessionBus gets the bus and sends the call, and OnShowItemsAnswered checks the
 * reply. Every failure after the URI is built ends by opening the file's folder through
 * LaunchDefault, and whichever callback ends the chain deletes the ShowItemsCall.
 */
#include "gtk/downloads_window/desktop_files.h"

#include <gio/gio.h>

#include <cstdio>

namespace tavern::gtk {
namespace {

void LaunchDefault(const std::string& path) {
  // A path GLib cannot turn into a file URI, such as a relative one, opens nothing and prints
  // nothing.
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) return;
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
    // The launch failed, so `error` was set; it is printed and freed here.
    std::fprintf(stderr, "tavern-browser: cannot open %s: %s\n", path.c_str(), error->message);
    g_error_free(error);
  }
  g_free(uri);
}

// Takes the parent folder of the path, e.g. "/home/u/a.zip" gives "/home/u", copied out so GLib's
// string can be freed.
std::string FolderOf(const std::string& path) {
  gchar* folder = g_path_get_dirname(path.c_str());
  std::string result = folder;
  g_free(folder);
  return result;
}

// A ShowItems call on its way: the bus and the file manager both answer later.
struct ShowItemsCall {
  std::string path;
  GVariant* arguments;
};

void OnShowItemsAnswered(GObject* bus, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<ShowItemsCall*>(data);
  // A null reply covers both a bus error and a missing file manager service; the error is
  // discarded and the folder is opened instead.
  GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
  if (reply != nullptr) {
    g_variant_unref(reply);
  } else {
    LaunchDefault(FolderOf(call->path));
  }
  delete call;
}

void OnSessionBus(GObject*, GAsyncResult* result, gpointer data) {
  auto* call = static_cast<ShowItemsCall*>(data);
  GDBusConnection* bus = g_bus_get_finish(result, nullptr);
  // The arguments move out of the call here, so this function owns the one sunk reference on every
  // path below.
  GVariant* arguments = call->arguments;
  call->arguments = nullptr;
  if (bus == nullptr) {
    g_variant_unref(arguments);
    LaunchDefault(FolderOf(call->path));
    delete call;
    return;
  }
  // The call takes its own reference on `arguments`, which is not floating, and hands `call` on to
  // OnShowItemsAnswered, which deletes it; -1 is the bus's default timeout.
  g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                         "org.freedesktop.FileManager1", "ShowItems", arguments, nullptr,
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, OnShowItemsAnswered, call);
  g_variant_unref(arguments);
  g_object_unref(bus);
}

}  // namespace

void OpenWithDesktop(const std::string& path) { LaunchDefault(path); }

void ShowInFileManager(const std::string& path) {
  gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) return;
  const gchar* uris[] = {uri, nullptr};
  // A string array built from the null-ended `uris`, plus an empty startup id; sinking gives a
  // full reference that the ShowItemsCall carries.
  GVariant* arguments = g_variant_ref_sink(g_variant_new("(^ass)", uris, ""));
  // The variant holds its own copy of the URI, so it can be freed before the bus answers.
  g_free(uri);
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, OnSessionBus, new ShowItemsCall{path, arguments});
}

}  // namespace tavern::gtk
