#pragma once

#include <string>

#include "browsing/browser_window.h"

namespace tavern {

// Shows the page tab `step` places after the current one (before it for a
// negative step), wrapping round; nothing while no page is open.
void ShowPageTabAfter(BrowserWindow& window, int step);
// Shows page tab `n` (from 1) if there is one; kLastPageTab shows the last.
void ShowPageTab(BrowserWindow& window, int n);
inline constexpr int kLastPageTab = 0;
// Opens the page tab closed last again, in its place, with its history and
// typed text; while none was closed, the previous run's pages if they are
// offered. One that cannot be opened is
// told as OpenPage tells it, and stays to be asked for again.
void ReopenClosedTab(BrowserWindow& window);
// Puts the keyboard focus into the address box, its text selected.
void FocusAddressBox(BrowserWindow& window);
// Moves the focus between the address box and the shown page: into the
// page when `focus` names the address box, else into the address box.
void SwitchFocus(BrowserWindow& window, const std::string& focus);

}  // namespace tavern
