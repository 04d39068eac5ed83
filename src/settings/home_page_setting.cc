#include "settings/home_page_setting.h"

#include <sys/stat.h>

#include <cerrno>

#include "settings/config_file.h"
#include "storage/ini_file.h"

namespace tavern {
namespace {

// Makes the folder `path` and any missing folder above it, for their owner
// alone, as settings folders are. True when the folder is there.
bool MakeFolders(const std::string& path) {
  struct stat status;
  if (stat(path.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
  if (errno != ENOENT) return false;
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakeFolders(path.substr(0, slash))) return false;
  return mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

std::string ReadHomePageSetting(WindowPlatform& platform) {
  const std::string path = ConfigPath(platform);
  if (!platform.MayWriteFile(path)) {
    if (auto own = FindIniString(UserConfigPath(platform), kHomePageSection, kHomePageKey)) {
      return *own;
    }
  }
  return ReadIniString(path, kHomePageSection, kHomePageKey);
}

bool StoreHomePageSetting(WindowPlatform& platform, std::string_view address) {
  const std::string path = ConfigPath(platform);
  if (platform.MayWriteFile(path)) {
    return WriteIniString(path, kHomePageSection, kHomePageKey, address);
  }
  return MakeFolders(UserConfigFolder(platform)) &&
         WriteIniString(UserConfigPath(platform), kHomePageSection, kHomePageKey, address);
}

}  // namespace tavern
