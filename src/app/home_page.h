#pragma once

#include <string>

#include "browsing/browser_window.h"
#include "components/window_platform.h"

namespace tavern {

// The home page: read from config.ini, the run directory's or the user's
// own, or the built-in one.
std::string ReadHomePage(WindowPlatform& platform);
// Handler of the main window's creation: opens the home page (read before
// the window was built) in the first tab.
void LoadHomePage(BrowserWindow& window);
// Starts a new, empty browser list and opens the home page in it.
void ResetBrowserBoxes(BrowserWindow& window);
// The exit routine: gives back the shared state's storage.
void ReleaseSharedState(SharedState& state);

}  // namespace tavern
