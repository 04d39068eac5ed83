/*
 * Reads the MemTotal and MemAvailable figures from meminfo text and judges from them whether
 * memory is short; ParseMemInfo needs both, and ReadMemInfo feeds it a whole file.
 */
#include "gtk/memory_pressure/available_memory.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace tavern::gtk {
namespace {

constexpr int64_t kFloorKib = 256 * 1024;

// The number after `key` at the start of a line, in KiB.
std::optional<int64_t> Field(std::string_view meminfo, std::string_view key) {
  std::size_t at = 0;
  while (at < meminfo.size()) {
    const std::size_t end = std::min(meminfo.find('\n', at), meminfo.size());
    std::string_view line = meminfo.substr(at, end - at);
    // end + 1 steps past the newline; on the last line it reaches past size(), which ends the
    // loop.
    at = end + 1;
    // The first line starting with the key decides: a number that will not parse, or that
    // overflows int64_t, gives nullopt without looking further.
    if (!line.starts_with(key)) continue;
    line.remove_prefix(key.size());
    line.remove_prefix(std::min(line.find_first_not_of(' '), line.size()));
    int64_t value = 0;
    const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), value);
    if (error != std::errc() || rest == line.data()) return std::nullopt;
    return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<MemoryFigures> ParseMemInfo(std::string_view meminfo) {
  const std::optional<int64_t> total = Field(meminfo, "MemTotal:");
  const std::optional<int64_t> available = Field(meminfo, "MemAvailable:");
  if (!total || !available) return std::nullopt;
  return MemoryFigures{*total, *available};
}

std::optional<MemoryFigures> ReadMemInfo(const std::string& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return ParseMemInfo(text.str());
}

bool ShortOfMemory(const MemoryFigures& figures) {
  // E.g. 16777216 KiB in total gives a limit of 838860; 2097152 KiB gives 104857, so the 262144
  // floor applies instead.
  return figures.available_kib < std::max(figures.total_kib / 20, kFloorKib);
}

}  // namespace tavern::gtk
