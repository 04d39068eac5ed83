#pragma once

#include <string>

#include "components/window_platform.h"

namespace tavern {

// The home page's place in config.ini.
inline constexpr const char* kHomePageSection = "主页";
inline constexpr const char* kHomePageKey = "homepage";

// The path of config.ini: the run directory and "/config.ini".
inline std::string ConfigPath(WindowPlatform& platform) {
  return platform.RunDirectory() + "/config.ini";
}

// The folder of the user's own config.ini, in their settings folder.
inline std::string UserConfigFolder(WindowPlatform& platform) {
  return platform.UserConfigDirectory() + "/tavern-browser";
}

// The user's own config.ini, which stands in for the run directory's where
// the program may not write that.
inline std::string UserConfigPath(WindowPlatform& platform) {
  return UserConfigFolder(platform) + "/config.ini";
}

}  // namespace tavern
