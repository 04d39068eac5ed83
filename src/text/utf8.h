#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavern {

// Whether `bytes` is well-formed UTF-8 (no overlongs, no surrogates).
bool IsValidUtf8(std::string_view bytes);

// `bytes` as well-formed UTF-8: each byte that starts no well-formed
// sequence becomes U+FFFD.
std::string ToValidUtf8(std::string_view bytes);

// The length in bytes of the character that starts at `pos`: its UTF-8
// sequence when that is well formed, else 1 (a stray byte counts alone).
std::size_t CharLengthAt(std::string_view text, std::size_t pos);

// The character that starts at `pos` when its UTF-8 sequence is well
// formed, else the byte there.
char32_t CharAt(std::string_view text, std::size_t pos);

// Appends `c` (at most U+10FFFF, no surrogate) to `text` in UTF-8.
void AppendUtf8(std::string& text, char32_t c);

}  // namespace tavern
