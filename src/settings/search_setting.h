#pragma once

#include <string>

#include "components/window_platform.h"

namespace tavern {

// The search's place in config.ini: an address with %s where the words go.
inline constexpr const char* kSearchSection = "搜索";
inline constexpr const char* kSearchKey = "url";

// The search address that config.ini holds: the user's own file's when it
// holds the key, else the run directory's. Empty when neither gives one.
std::string ReadSearchSetting(WindowPlatform& platform);

}  // namespace tavern
