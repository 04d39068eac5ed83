/*
 * Passes the address box's events on to the window's AddressSuggestions, with the box, the visited
 * pages and the wall-clock time. A clicked line opens its address through OpenPage.
 */
#include "browsing/address_box.h"

#include "browsing/open_page.h"

namespace tavern {

void OnAddressTyped(BrowserWindow& window) {
  window.address_suggestions.Typed(window.address_box(), window.state().Visited,
                                   WallClockSeconds());
}

void OnAddressSuggestionKey(BrowserWindow& window, SuggestionKey key) {
  window.address_suggestions.Press(window.address_box(), key);
}

void OnAddressSuggestionClicked(BrowserWindow& window, int index) {
  // TakeClicked hides the list in every case. An index outside the list gives nullopt, and then
  // nothing opens.
  if (const std::optional<std::string> address =
          window.address_suggestions.TakeClicked(window.address_box(), index)) {
    OpenPage(window, *address);
  }
}

}  // namespace tavern
