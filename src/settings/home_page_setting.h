#pragma once

#include <string>
#include <string_view>

#include "components/window_platform.h"

namespace tavern {

// The home page that config.ini holds, as read: the run directory's value;
// where the program may not write that file, the user's own value instead
// when their file holds the key (an empty value included). Empty when
// neither gives one.
std::string ReadHomePageSetting(WindowPlatform& platform);

// Stores `address` as the home page for the next start: in the run
// directory's config.ini, or where the program may not write that, in the
// user's own, made with its folder as needed. False when it was not written.
bool StoreHomePageSetting(WindowPlatform& platform, std::string_view address);

}  // namespace tavern
