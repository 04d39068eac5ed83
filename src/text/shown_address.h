#pragma once

#include <string>
#include <string_view>

namespace tavern {

// `address` as a member reads it: the percent-escapes of its path, query
// and fragment that spell characters beyond ASCII are shown as those
// characters, and its host as ShownHost shows it. What stays as it is:
// every escape of an ASCII byte (a space, '%', controls and the delimiters
// of the address among them), escapes of invisible, blank or control
// characters and of look-alikes of '/', and the whole address when an
// escape spells bytes that are not UTF-8, or when it has no "scheme://"
// authority. Loading what is shown asks for the same resource.
std::string ShownAddress(std::string_view address);

}  // namespace tavern
