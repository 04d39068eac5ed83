#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavern::gtk {

// The machine's memory as /proc/meminfo gives it, in KiB.
struct MemoryFigures {
  int64_t total_kib = 0;
  int64_t available_kib = 0;
};

// The figures in `meminfo`, the text of /proc/meminfo; nullopt where
// MemTotal or MemAvailable is missing.
std::optional<MemoryFigures> ParseMemInfo(std::string_view meminfo);
// The figures in the file at `path`; nullopt where it cannot be read.
std::optional<MemoryFigures> ReadMemInfo(const std::string& path);
// Whether memory is short: less is available than a twentieth of all of
// it, or than 256 MiB on a small machine.
bool ShortOfMemory(const MemoryFigures& figures);

}  // namespace tavern::gtk
