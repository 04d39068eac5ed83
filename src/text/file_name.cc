/*
 * Turns a suggested download name into one usable in a single folder, and finds a name that is not
 * yet taken. SafeFileName repairs the UTF-8, replaces separators and controls, and trims the name.
 * It shortens a long name by cutting the stem while keeping the extension. FreeFileName numbers
 * the stem until the caller's `taken` check reports a candidate free.
 */
#include "text/file_name.h"

#include "text/utf8.h"

namespace tavern {
namespace {

constexpr std::size_t kMostBytes = 200;
constexpr int kMostNumbers = 9999;

bool IsUnsafe(unsigned char c) { return c < 0x20 || c == 0x7F || c == '/' || c == '\\'; }

// Where the extension starts (its dot), or the end of `name` when it has none.
std::size_t ExtensionStart(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // A dot at 0 starts a name such as ".profile", which counts as having no extension.
  if (dot == std::string_view::npos || dot == 0) return name.size();
  return dot;
}

// The first characters of `text` that fit in `bytes`, never half a character.
std::string_view CutToBytes(std::string_view text, std::size_t bytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next = end + CharLengthAt(text, end);
    // With 198 bytes taken and a 3-byte character next, next is 201 and the cut ends at 198.
    if (next > bytes) break;
    end = next;
  }
  return text.substr(0, end);
}

}  // namespace

std::string SafeFileName(std::string_view suggested) {
  std::string name = ToValidUtf8(suggested);
  for (char& c : name) {
    if (IsUnsafe(static_cast<unsigned char>(c))) c = '_';
  }
  // Only leading dots and spaces go; a name such as ". ." leaves nothing and gets the default.
  const std::size_t first = name.find_first_not_of(". ");
  if (first == std::string::npos) return std::string(kDefaultDownloadName);
  name.erase(0, first);
  // Position 0 now holds neither '.' nor ' ', so find_last_not_of cannot return npos here.
  name.erase(name.find_last_not_of(' ') + 1);
  if (name.size() > kMostBytes) {
    const std::size_t dot = ExtensionStart(name);
    std::string extension = name.substr(dot);
    // An extension over 100 bytes is dropped, so the stem always gets at least 100 bytes.
    if (extension.size() > kMostBytes / 2) extension.clear();
    name = std::string(
               CutToBytes(std::string_view(name).substr(0, dot), kMostBytes - extension.size())) +
           extension;
  }
  return name;
}

std::optional<std::string> FreeFileName(const std::string& name,
                                        const std::function<bool(const std::string&)>& taken) {
  if (!taken(name)) return name;
  const std::size_t dot = ExtensionStart(name);
  const std::string stem = name.substr(0, dot);
  const std::string extension = name.substr(dot);
  for (int number = 1; number <= kMostNumbers; ++number) {
    // With "a.txt" taken, this tries "a (1).txt", then "a (2).txt".
    std::string candidate = stem + " (" + std::to_string(number) + ")" + extension;
    if (!taken(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace tavern
