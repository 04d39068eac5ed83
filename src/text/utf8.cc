/*
 * Reads UTF-8 one sequence at a time through SequenceLength, which returns 0 for anything
 * ill-formed. The public functions differ only in how they treat such a byte: as a failure, as
 * U+FFFD, as a one-byte length, or as the byte's own value. AppendUtf8 encodes the other way.
 */
#include "text/utf8.h"

namespace tavern {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of a well-formed sequence at `pos`, or 0.
std::size_t SequenceLength(std::string_view text, std::size_t pos) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // The second byte's range per lead shuts out overlongs (E0 needs A0 or more, F0 needs 90),
  // surrogates (ED stops at 9F) and values past U+10FFFF (F4 stops at 8F). C0, C1, F5 to FF and
  // lone continuation bytes give 0.
  unsigned char low = 0x80, high = 0xBF;  // range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A sequence cut off by the end gives 0, which also keeps the reads below inside the text.
  if (pos + length > text.size()) return 0;
  if (at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!IsContinuation(at(i))) return 0;
  }
  return length;
}

}  // namespace

bool IsValidUtf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t length = SequenceLength(bytes, pos);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

std::string ToValidUtf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t length = SequenceLength(bytes, pos);
    if (length == 0) {
      // Each bad byte is replaced on its own: a trailing "\xE2\x82" becomes two U+FFFD.
      text.append("\xEF\xBF\xBD");
      ++pos;
    } else {
      text.append(bytes.substr(pos, length));
      pos += length;
    }
  }
  return text;
}

std::size_t CharLengthAt(std::string_view text, std::size_t pos) {
  const std::size_t length = SequenceLength(text, pos);
  return length == 0 ? 1 : length;
}

char32_t CharAt(std::string_view text, std::size_t pos) {
  const std::size_t length = SequenceLength(text, pos);
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  // Requires pos < text.size(). A bad byte such as 0xFF comes back as U+00FF.
  if (length <= 1) return byte(0);
  static constexpr unsigned char kLeadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  // Example: C3 A9 gives (0xC3 & 0x1F) << 6 | 0x29 = U+00E9.
  char32_t c = byte(0) & kLeadBits[length];
  for (std::size_t i = 1; i < length; ++i) c = (c << 6) | (byte(i) & 0x3F);
  return c;
}

void AppendUtf8(std::string& text, char32_t c) {
  const auto put = [&](char32_t bits) { text.push_back(static_cast<char>(bits)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

}  // namespace tavern
