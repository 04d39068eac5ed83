#pragma once

#include "browsing/browser_window.h"
#include "components/window_events.h"

namespace tavern {

// Handlers of the list under the address box (AddressSuggestions); Enter
// is OpenTypedAddress's.

// The box's text changed: the pages visited that match it show under it.
void OnAddressTyped(BrowserWindow& window);
// Down, Up or Esc pressed while the list shows.
void OnAddressSuggestionKey(BrowserWindow& window, SuggestionKey key);
// A line of the list was clicked: its page opens as Enter opens an address.
void OnAddressSuggestionClicked(BrowserWindow& window, int index);

}  // namespace tavern
