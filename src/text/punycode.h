#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavern {

// The characters that the Punycode string `encoded` (a host label without
// its "xn--" prefix) stands for, as UTF-8; nothing when it is no valid
// Punycode, or stands for a surrogate or a value past U+10FFFF.
std::optional<std::string> DecodePunycode(std::string_view encoded);

}  // namespace tavern
