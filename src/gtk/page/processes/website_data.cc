#include "gtk/page/processes/website_data.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

namespace tavern::gtk {
namespace {

std::string UnderFolder(const char* base, const char* name = nullptr) {
  gchar* path = g_build_filename(base, kWebsiteDataFolder, name, nullptr);
  std::string result = path;
  g_free(path);
  return result;
}

// The folder for the user alone, whatever the umask and however it was made.
void MakePrivateFolder(const std::string& path) {
  g_mkdir_with_parents(path.c_str(), 0700);
  g_chmod(path.c_str(), 0700);
}

// The cookie store for the user alone: made empty here when it is missing
// (the engine's store then takes it as a new one, and keeps its mode).
void MakePrivateFile(const std::string& path) {
  const int fd = g_open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  fchmod(fd, 0600);
  g_close(fd, nullptr);
}

}  // namespace

WebKitWebsiteDataManager* NewWebsiteDataManager() {
  const std::string data = UnderFolder(g_get_user_data_dir());
  const std::string cache = UnderFolder(g_get_user_cache_dir());
  MakePrivateFolder(data);
  MakePrivateFolder(cache);
  MakePrivateFile(CookieStorePath());
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  // Without a store of their own, cookies live only as long as the run.
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(manager), CookieStorePath().c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return manager;
}

std::string CookieStorePath() { return UnderFolder(g_get_user_data_dir(), "cookies.sqlite"); }

}  // namespace tavern::gtk
