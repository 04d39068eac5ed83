#pragma once

#include <string_view>

namespace tavern {

// Whether a Cache-Control header's value holds the no-store directive:
// the response must not be kept, in any cache, for showing again.
bool SaysNoStore(std::string_view cache_control);

}  // namespace tavern
