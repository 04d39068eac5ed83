#pragma once

#include <string_view>

#include "browsing/browser_window.h"

namespace tavern {

inline constexpr std::string_view kCreateBrowserFailedMessage = "创建浏览器失败！";
inline constexpr std::string_view kInformationCaption = "信息：";

// Opens a new page tab on `address` (used exactly as given; the caption
// reads it as ShownAddress does) and makes it current. A failure is shown
// to the user, not told to the caller.
void OpenPage(BrowserWindow& window, std::string_view address);
// Opens a new page tab as OpenPage does, from `saved_state` (a page's
// SessionState, maybe of an earlier run) with `address` as its tab's
// caption until its title comes; false, telling no one, when it cannot.
// With `asleep`, the page asks for nothing until it is shown.
bool OpenSavedPage(BrowserWindow& window, std::string_view address, std::string_view saved_state,
                   bool asleep = false);
// What the member is told of typed words that are no address while no
// search is set.
std::string NotAnAddressMessage(std::string_view typed);
// Handler of the address box's character input: Enter opens the page chosen
// in the list under the box; else the typed text as typed when it is an
// address (IsTypedAddress; a host of the home page or a page visited is
// known), else searches for it with the search address in a new tab; with
// no search set, says so.
void OpenTypedAddress(BrowserWindow& window, int character);
// Shows a plain information box: caption "信息：", OK only, no icon, task-modal.
void ShowInformation(BrowserWindow& window, std::string_view text);

}  // namespace tavern
