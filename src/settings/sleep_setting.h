#pragma once

#include "components/window_platform.h"

namespace tavern {

// How long a page tab may stay unseen before its page sleeps, in config.ini.
inline constexpr const char* kSleepSection = "内存";
inline constexpr const char* kSleepKey = "sleep_minutes";
inline constexpr int kDefaultSleepMinutes = 10;
// A week: a larger number is taken as this.
inline constexpr int kLongestSleepMinutes = 7 * 24 * 60;

// The minutes config.ini gives (the user's own file's when it holds the
// key, else the run directory's): 0 means pages never sleep; a value that
// is no whole number of minutes, or none, gives kDefaultSleepMinutes.
int ReadSleepMinutes(WindowPlatform& platform);

}  // namespace tavern
