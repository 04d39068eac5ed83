/*
 * Decodes a Punycode host label into UTF-8. Basic code points before the last '-' are copied
 * first. Each variable-length number after it gives a delta that moves the code point n and the
 * insertion point i. Adapt retunes the bias after each delta. Non-digits, a cut-off number,
 * overflow of the 32-bit state, surrogates and values past U+10FFFF all give nullopt.
 */
#include "text/punycode.h"

#include <cstdint>
#include <vector>

#include "text/utf8.h"

namespace tavern {
namespace {

// The parameters of Punycode, the IDNA encoding of host labels.
constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTMin = 1;
constexpr std::uint32_t kTMax = 26;
constexpr std::uint32_t kSkew = 38;
constexpr std::uint32_t kDamp = 700;
constexpr std::uint32_t kInitialBias = 72;
constexpr std::uint32_t kInitialN = 0x80;
constexpr std::uint32_t kMaxCodePoint = 0x10FFFF;

std::optional<std::uint32_t> DigitValue(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
  // '0' to '9' stand for 26 to 35, after the 26 letters of either case.
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0' + 26);
  return std::nullopt;
}

std::uint32_t Adapt(std::uint32_t delta, std::uint32_t points, bool first) {
  // The first delta is damped by kDamp and later ones by 2, then raised by delta / points.
  delta = first ? delta / kDamp : delta / 2;
  delta += delta / points;
  std::uint32_t k = 0;
  // The bound is (36 - 1) * 26 / 2 = 455; each pass divides delta by 35 and raises k by one base.
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

}  // namespace

std::optional<std::string> DecodePunycode(std::string_view encoded) {
  std::vector<std::uint32_t> output;
  // Basic code points come before the last '-'; the deltas follow it.
  const std::size_t last_dash = encoded.rfind('-');
  std::size_t in = 0;
  // Without a '-', every character is a digit of a delta and the output starts empty.
  if (last_dash != std::string_view::npos) {
    for (const char c : encoded.substr(0, last_dash)) {
      // A byte from 0x80 up cannot be a basic code point.
      if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
      output.push_back(static_cast<unsigned char>(c));
    }
    in = last_dash + 1;
  }
  std::uint32_t n = kInitialN, i = 0, bias = kInitialBias;
  while (in < encoded.size()) {
    const std::uint32_t old_i = i;
    std::uint32_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (in >= encoded.size()) return std::nullopt;
      const std::optional<std::uint32_t> digit = DigitValue(encoded[in++]);
      // Checks that digit * w fits in what is left of i before adding it.
      if (!digit || *digit > (UINT32_MAX - i) / w) return std::nullopt;
      i += *digit * w;
      // The threshold t is k minus the bias, clamped to 1 through 26; a digit below it ends the
      // number.
      const std::uint32_t t = k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
      if (*digit < t) break;
      if (w > UINT32_MAX / (kBase - t)) return std::nullopt;
      w *= kBase - t;
    }
    const auto points = static_cast<std::uint32_t>(output.size() + 1);
    bias = Adapt(i - old_i, points, old_i == 0);
    // Checks that n + i / points stays within U+10FFFF before adding.
    if (i / points > kMaxCodePoint - n) return std::nullopt;
    n += i / points;
    // i / points advances n, and i % points is where the new character goes among the points so
    // far.
    i %= points;
    if (n > kMaxCodePoint || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
    output.insert(output.begin() + i, n);
    // The next delta counts from just past the inserted character.
    ++i;
  }
  std::string text;
  for (const std::uint32_t c : output) AppendUtf8(text, static_cast<char32_t>(c));
  return text;
}

}  // namespace tavern
