/*
 * Reads the search address: the user's config.ini wins whenever it holds the key, else the run
 * directory's.
 */
#include "settings/search_setting.h"

#include "settings/config_file.h"
#include "storage/ini_file.h"

namespace tavern {

std::string ReadSearchSetting(WindowPlatform& platform) {
  if (auto own = FindIniString(UserConfigPath(platform), kSearchSection, kSearchKey)) return *own;
  return ReadIniString(ConfigPath(platform), kSearchSection, kSearchKey);
}

}  // namespace tavern
