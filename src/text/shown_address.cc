#include "text/shown_address.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

#include "text/shown_host.h"
#include "text/utf8.h"

namespace tavern {
namespace {

// Characters beyond ASCII that are shown as escapes: controls, blanks,
// invisible ones (joiners, direction marks, fillers, variation selectors,
// tags), private and unassigned specials, and look-alikes of '/'. A member
// could not see them, or would read a different address.
constexpr std::array<std::pair<char32_t, char32_t>, 28> kKeptEncoded = {{
    {0x0080, 0x00A0},     // C1 controls, no-break space
    {0x00AD, 0x00AD},     // soft hyphen
    {0x034F, 0x034F},     // combining grapheme joiner
    {0x061C, 0x061C},     // Arabic letter mark
    {0x115F, 0x1160},     // Hangul fillers
    {0x1680, 0x1680},     // Ogham space
    {0x17B4, 0x17B5},     // Khmer inherent vowels
    {0x180B, 0x180F},     // Mongolian selectors and vowel separator
    {0x2000, 0x200F},     // spaces, zero-width characters, direction marks
    {0x2028, 0x202F},     // line and paragraph separators, embeddings
    {0x2044, 0x2044},     // fraction slash
    {0x205F, 0x206F},     // space, invisible operators, isolates
    {0x2215, 0x2215},     // division slash
    {0x2571, 0x2571},     // box drawing diagonal
    {0x2800, 0x2800},     // Braille blank
    {0x29F8, 0x29F8},     // big solidus
    {0x3000, 0x3000},     // ideographic space
    {0x3164, 0x3164},     // Hangul filler
    {0xE000, 0xF8FF},     // private use
    {0xFDD0, 0xFDEF},     // noncharacters
    {0xFE00, 0xFE0F},     // variation selectors
    {0xFEFF, 0xFEFF},     // byte-order mark
    {0xFF0F, 0xFF0F},     // full-width solidus
    {0xFFA0, 0xFFA0},     // half-width Hangul filler
    {0xFFF0, 0xFFFF},     // specials, the replacement character
    {0x1D173, 0x1D17A},   // musical formatting
    {0xE0000, 0xE0FFF},   // tags, variation selectors supplement
    {0xF0000, 0x10FFFF},  // private use planes
}};

bool KeptEncoded(char32_t c) {
  if ((c & 0xFFFE) == 0xFFFE) return true;  // the last two of every plane
  return std::any_of(kKeptEncoded.begin(), kKeptEncoded.end(),
                     [c](const auto& range) { return c >= range.first && c <= range.second; });
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsEscapeAt(std::string_view text, std::size_t pos) {
  return pos + 2 < text.size() && text[pos] == '%' && HexValue(text[pos + 1]) >= 0 &&
         HexValue(text[pos + 2]) >= 0;
}

// The path, query and fragment with the escapes of characters beyond ASCII
// decoded; nothing when a run of escapes is not UTF-8.
std::optional<std::string> ShownRest(std::string_view rest) {
  std::string shown;
  std::size_t pos = 0;
  while (pos < rest.size()) {
    if (!IsEscapeAt(rest, pos)) {
      shown += rest[pos++];
      continue;
    }
    std::string bytes;
    std::size_t end = pos;
    for (; IsEscapeAt(rest, end); end += 3) {
      bytes += static_cast<char>(HexValue(rest[end + 1]) * 16 + HexValue(rest[end + 2]));
    }
    for (std::size_t at = 0; at < bytes.size();) {
      const std::size_t length = CharLengthAt(bytes, at);
      const std::string_view escapes = rest.substr(pos + 3 * at, 3 * length);
      const std::string_view character = std::string_view(bytes).substr(at, length);
      if (static_cast<unsigned char>(bytes[at]) < 0x80) {
        shown += escapes;
      } else if (!IsValidUtf8(character)) {
        return std::nullopt;
      } else if (KeptEncoded(CharAt(bytes, at))) {
        shown += escapes;
      } else {
        shown += character;
      }
      at += length;
    }
    pos = end;
  }
  return shown;
}

bool IsSchemeChar(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace

std::string ShownAddress(std::string_view address) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0 || address.substr(colon + 1, 2) != "//") {
    return std::string(address);
  }
  for (std::size_t i = 0; i < colon; ++i) {
    if (!IsSchemeChar(address[i], i == 0)) return std::string(address);
  }
  const std::size_t authority_start = colon + 3;
  const std::size_t authority_end =
      std::min(address.find_first_of("/?#", authority_start), address.size());
  const std::size_t at = address.rfind('@', authority_end);
  const std::size_t host_start =
      at != std::string_view::npos && at >= authority_start ? at + 1 : authority_start;
  std::size_t host_end = authority_end;
  if (address.substr(host_start, 1) != "[") {
    host_end = std::min(address.find(':', host_start), authority_end);
  }
  const std::string_view host = address.substr(host_start, host_end - host_start);

  const std::optional<std::string> rest = ShownRest(address.substr(authority_end));
  if (!rest) return std::string(address);
  std::string shown(address.substr(0, host_start));
  shown += ShownHost(host);
  shown += address.substr(host_end, authority_end - host_end);
  shown += *rest;
  return shown;
}

}  // namespace tavern
