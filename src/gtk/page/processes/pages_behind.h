#pragma once

#include <webkit2/webkit2.h>

namespace tavern::gtk {

// Sets `settings` so that a page out of sight (behind another tab, or in a
// minimised window) wakes less: its timers wait longer the longer it stays
// hidden.
void ThrottlePagesBehind(WebKitSettings* settings);

}  // namespace tavern::gtk
