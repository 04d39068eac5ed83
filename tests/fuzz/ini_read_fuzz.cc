// Fuzzes ReadIniString: the input is the whole config.ini. For a few
// section and key names and a few length limits, whatever the file holds,
// the reader gives well-formed UTF-8 of at most the limit in GBK bytes, with
// no NUL or line break in it; a smaller limit gives a start of what a larger
// one gives; and blanks around the names and the case of their ASCII
// letters make no difference.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_file.h"
#include "storage/ini_file.h"

namespace tavern::fuzz {
namespace {

struct Names {
  std::string_view section;
  std::string_view key;
  // The same names as another caller may spell them.
  std::string_view section_spelled;
  std::string_view key_spelled;
};

constexpr Names kNames[] = {
    {"主页", "homepage", " 主页\t", "HomePage"},
    {"s", "k", "S", " K "},
    {"中文", "键", "\t中文", "键 "},
    {"Main", "a b", "mAIN", "A B\t"},
};

constexpr int kLimits[] = {0, 1, 2, 3, 7, 20, 255, kMaxIniValueLength};

// The GBK length of `text` when it is well-formed UTF-8: 1 for an ASCII
// character, 2 for any other. Written apart from the project's own helpers.
std::optional<int> Utf8GbkLength(std::string_view text) {
  int length = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned lead = byte(i);
    std::size_t size = 0;
    unsigned code = 0;
    if (lead < 0x80) {
      size = 1;
      code = lead;
    } else if (lead >= 0xC0 && lead < 0xE0) {
      size = 2;
      code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      size = 3;
      code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF8) {
      size = 4;
      code = lead & 0x07;
    } else {
      return std::nullopt;
    }
    if (i + size > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < size; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
      code = (code << 6) | (byte(i + k) & 0x3F);
    }
    constexpr unsigned kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kSmallest[size] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return std::nullopt;
    }
    length += size == 1 ? 1 : 2;
    i += size;
  }
  return length;
}

void CheckValue(const std::string& value, int limit) {
  const std::optional<int> length = Utf8GbkLength(value);
  if (!length) Fail("the value is not well-formed UTF-8");
  if (*length > limit) Fail("the value is longer than its limit");
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    Fail("the value holds a NUL or a line break");
  }
}

}  // namespace
}  // namespace tavern::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavern;
  using namespace tavern::fuzz;
  const ScratchFile& file = ConfigFile();
  file.Fill({reinterpret_cast<const char*>(data), size});
  for (const Names& names : kNames) {
    const std::string whole = ReadIniString(file.path(), names.section, names.key);
    CheckValue(whole, kMaxIniValueLength);
    if (ReadIniString(file.path(), names.section_spelled, names.key_spelled) != whole) {
      Fail("blanks or letter case in the names changed the value");
    }
    std::string shorter;
    for (const int limit : kLimits) {
      const std::string value = ReadIniString(file.path(), names.section, names.key, limit);
      CheckValue(value, limit);
      if (!value.starts_with(shorter) || !whole.starts_with(value)) {
        Fail("a value under a smaller limit is not the start of the longer one");
      }
      shorter = value;
    }
  }
  if (!ReadIniString(file.path(), "s", "k", -1).empty()) {
    Fail("a negative limit gave a value");
  }
  return 0;
}
