#pragma once

#include <webkit2/webkit2.h>

namespace tavern::gtk {

// Whether a navigation is a click on a link that asks for another tab: with
// the middle button, or with Ctrl or Shift held.
bool AsksForAnotherTab(WebKitNavigationAction* action);

}  // namespace tavern::gtk
