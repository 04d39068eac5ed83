#pragma once

#include <string>
#include <string_view>

namespace tavern {

// The checksum a kept file ends with, as 16 lowercase hex digits: enough to
// tell a damaged file from a whole one, not a defence against a forger.
std::string FileChecksum(std::string_view bytes);

}  // namespace tavern
