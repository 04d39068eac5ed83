/*
 * Packs a KeptPage into one string and back: a version prefix, the engine state's length in
 * decimal and a newline, then the engine state and the typed text with nothing between them, the
 * length telling where one ends.
 */
#include "gtk/page/kept_page.h"

#include <charconv>

#include "gtk/page/navigation/kept_history.h"

namespace tavern::gtk {
namespace {

constexpr std::string_view kVersion = "1 ";

}  // namespace

std::string WriteKeptPage(const KeptPage& page) {
  std::string bytes(kVersion);
  bytes += std::to_string(page.engine_state.size());
  bytes += '\n';
  bytes += page.engine_state;
  bytes += page.typed_text;
  return bytes;
}

std::optional<KeptPage> ReadKeptPage(std::string_view bytes) {
  if (!bytes.starts_with(kVersion)) return std::nullopt;
  bytes.remove_prefix(kVersion.size());
  const std::size_t end = bytes.find('\n');
  if (end == std::string_view::npos || end == 0) return std::nullopt;
  std::size_t length = 0;
  const auto [stop, error] = std::from_chars(bytes.data(), bytes.data() + end, length);
  if (error != std::errc() || stop != bytes.data() + end) return std::nullopt;
  bytes.remove_prefix(end + 1);
  // A length past the bytes left means a cut record, and an equal one leaves empty typed text. For
  // example "1 3\nabcxy" gives engine state "abc" and typed text "xy".
  if (length > bytes.size()) return std::nullopt;
  return KeptPage{std::string(bytes.substr(0, length)), std::string(bytes.substr(length))};
}

std::string KeptPageTitle(std::string_view bytes) {
  const std::optional<KeptPage> kept = ReadKeptPage(bytes);
  return kept ? SavedHistoryTitle(kept->engine_state) : std::string();
}

}  // namespace tavern::gtk
