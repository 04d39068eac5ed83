#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tavern {

// Whether `typed`, the address box's text, is an address to open as typed
// rather than words to search for: it names a scheme (http://, mailto:...),
// or it has no blank and its host has a dot, is localhost, an IPv6 address
// in brackets, or `known_host`. Blank text counts as an address.
bool IsTypedAddress(std::string_view typed, std::string_view known_host);
// As above, with the hosts `known` says yes to (given in lower case) known.
bool IsTypedAddress(std::string_view typed,
                    const std::function<bool(std::string_view host)>& known);

// `search` (an address with %s where the words go) with `words`, trimmed,
// in place of the first %s, each byte of their UTF-8 but letters, digits
// and -._~ percent-encoded; empty when `search` has no %s.
std::string SearchAddress(std::string_view search, std::string_view words);

// The host of `address` (scheme://host[:port]/...), lower case; empty when
// it has none.
std::string HostOf(std::string_view address);

}  // namespace tavern
