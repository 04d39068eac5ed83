/*
 * Decides whether a tab's address may be kept in the session. It must be non-empty and within the
 * length limit, and it must have no spaces or controls. It must also be about:blank or an http,
 * https or file address with something after the scheme.
 */
#include "text/keepable_address.h"

#include <array>

namespace tavern {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    // Only the text is lowered, so every prefix passed in must be lower case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsKeepableAddress(std::string_view address) {
  if (address.empty() || address.size() > kLongestKeptAddress) return false;
  for (const char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so addresses holding UTF-8 are kept.
    if (byte <= 0x20 || byte == 0x7f) return false;
  }
  if (address == "about:blank") return true;
  constexpr std::array<std::string_view, 3> kSchemes{"http://", "https://", "file:///"};
  for (const std::string_view scheme : kSchemes) {
    if (StartsWithNoCase(address, scheme) && address.size() > scheme.size()) return true;
  }
  return false;
}

}  // namespace tavern
