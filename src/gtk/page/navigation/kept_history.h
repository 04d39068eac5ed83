#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace tavern::gtk {

// The engine's state of `view` (its back and forward history with each
// entry's own state), serialized; empty when the engine gives none.
std::string SavedHistory(WebKitWebView* view);
// Gives `view`, which has loaded nothing yet, the history `saved` holds
// (what SavedHistory gave); true when it took it and its current entry is
// an address a member may get back (IsKeepableAddress). Loads nothing.
bool RestoreHistory(WebKitWebView* view, std::string_view saved);
// The title of the current entry of `saved` (what SavedHistory gave); empty
// when it has none or the bytes are not a state of this engine's.
std::string SavedHistoryTitle(std::string_view saved);

}  // namespace tavern::gtk
