#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavern::gtk {

// The most characters of a page's text that its dialog shows; a label lays
// out all of its text each time it is shown.
inline constexpr std::size_t kDialogTextCharacters = 10000;

// The caption of a dialog that the page at `page_address` asks: it names
// the page's site (its host, and the port when the address gives one), so
// that a page cannot pose as the program; an address without a host names
// none.
std::string DialogCaption(std::string_view page_address);

// What a dialog shows of a page's `text`: its first kDialogTextCharacters
// characters, "…" after them when there are more, never a character cut.
std::string DialogText(std::string_view text);

}  // namespace tavern::gtk
