#pragma once

#include <cstddef>
#include <string_view>

namespace tavern {

// Longest address a kept session holds for a page.
inline constexpr std::size_t kLongestKeptAddress = 65535;

// Whether `address` is one a member could have had open in a tab and may get
// back at the next start: an http, https or file address, or the empty page
// (about:blank); no controls or spaces, at most kLongestKeptAddress bytes.
bool IsKeepableAddress(std::string_view address);

}  // namespace tavern
