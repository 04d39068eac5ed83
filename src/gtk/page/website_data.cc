/*
 * Builds the website data manager, with data and cache in the program's folder under the user's
 * data and cache directories. Cookies go to an SQLite file in the data folder.
 */
#include "gtk/page/website_data.h"

namespace tavern::gtk {
namespace {

// A null `name` ends the argument list early, giving the folder itself. With "cookies.sqlite", the
// result is that file inside the folder.
std::string UnderFolder(const char* base, const char* name = nullptr) {
  gchar* path = g_build_filename(base, kWebsiteDataFolder, name, nullptr);
  std::string result = path;
  // g_build_filename returns a newly allocated string, freed once copied.
  g_free(path);
  return result;
}

}  // namespace

WebKitWebsiteDataManager* NewWebsiteDataManager() {
  const std::string data = UnderFolder(g_get_user_data_dir());
  const std::string cache = UnderFolder(g_get_user_cache_dir());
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
