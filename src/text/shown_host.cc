#include "text/shown_host.h"

#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/uspoof.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "text/utf8.h"

namespace tavern {
namespace {

// IDNA 2008 as UTS #46 applies it to lookups: no transitional mapping (ß,
// ς and the joiners stay themselves), letters, digits and hyphens only, and
// the bidi and context rules.
constexpr uint32_t kIdnaOptions = UIDNA_NONTRANSITIONAL_TO_ASCII |
                                  UIDNA_NONTRANSITIONAL_TO_UNICODE | UIDNA_USE_STD3_RULES |
                                  UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_CHECK_CONTEXTO;

// Longer than any host IDNA accepts; ICU takes lengths as int32_t.
constexpr std::size_t kLongestHost = 1024;

bool IsAsciiOnly(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

int32_t Length(std::string_view text) { return static_cast<int32_t>(text.size()); }

// The UTF-8 that `write(buffer, capacity, status)` writes, with a buffer
// as long as it asks for; nothing when ICU fails.
template <class Write>
std::optional<std::string> Written(Write&& write) {
  std::string out(64, '\0');
  UErrorCode status = U_ZERO_ERROR;
  int32_t length = write(out.data(), Length(out), &status);
  if (status == U_BUFFER_OVERFLOW_ERROR && length > 0) {
    out.assign(static_cast<std::size_t>(length), '\0');
    status = U_ZERO_ERROR;
    length = write(out.data(), length, &status);
  }
  if (U_FAILURE(status) || length < 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

// ICU's IDNA and spoof checker, opened once. Both are only read after
// opening, which ICU allows from any thread.
class Idna {
 public:
  static const Idna& Get() {
    static const Idna idna;
    return idna;
  }

  Idna(const Idna&) = delete;
  Idna& operator=(const Idna&) = delete;

  bool ready() const { return idna_ != nullptr && spoof_ != nullptr; }

  std::optional<std::string> LabelToUnicode(std::string_view label) const {
    return Converted(uidna_labelToUnicodeUTF8, label);
  }
  std::optional<std::string> LabelToAscii(std::string_view label) const {
    return Converted(uidna_labelToASCII_UTF8, label);
  }
  std::optional<std::string> NameToUnicode(std::string_view name) const {
    return Converted(uidna_nameToUnicodeUTF8, name);
  }
  std::optional<std::string> NameToAscii(std::string_view name) const {
    return Converted(uidna_nameToASCII_UTF8, name);
  }

  // Whether the spoof checker flags `label` (mixed scripts beyond the
  // moderately restrictive level, invisible characters, digits of two
  // systems), or it looks like a name in ASCII: its skeleton, the string
  // every look-alike of it maps to, is ASCII.
  bool CouldPassForAnother(std::string_view label) const {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t faults = uspoof_check2UTF8(spoof_, label.data(), Length(label), nullptr, &status);
    if (U_FAILURE(status) || faults != 0) return true;
    const std::optional<std::string> skeleton =
        Written([&](char* buffer, int32_t capacity, UErrorCode* skeleton_status) {
          return uspoof_getSkeletonUTF8(spoof_, 0, label.data(), Length(label), buffer, capacity,
                                        skeleton_status);
        });
    return !skeleton || IsAsciiOnly(*skeleton);
  }

 private:
  // `name` converted by `convert`; nothing on any fault IDNA finds.
  template <class Convert>
  std::optional<std::string> Converted(Convert convert, std::string_view name) const {
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    std::optional<std::string> out =
        Written([&](char* buffer, int32_t capacity, UErrorCode* status) {
          info = UIDNA_INFO_INITIALIZER;
          return convert(idna_, name.data(), Length(name), buffer, capacity, &info, status);
        });
    if (info.errors != 0) return std::nullopt;
    return out;
  }

  Idna() {
    UErrorCode status = U_ZERO_ERROR;
    idna_ = uidna_openUTS46(kIdnaOptions, &status);
    if (U_FAILURE(status)) idna_ = nullptr;
    status = U_ZERO_ERROR;
    spoof_ = uspoof_open(&status);
    if (U_SUCCESS(status)) uspoof_setRestrictionLevel(spoof_, USPOOF_MODERATELY_RESTRICTIVE);
    if (U_FAILURE(status)) spoof_ = nullptr;
  }
  ~Idna() {
    uidna_close(idna_);
    uspoof_close(spoof_);
  }

  UIDNA* idna_ = nullptr;
  USpoofChecker* spoof_ = nullptr;
};

bool IsRightToLeft(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size(); pos += CharLengthAt(text, pos)) {
    const UCharDirection direction = u_charDirection(static_cast<UChar32>(CharAt(text, pos)));
    if (direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC) return true;
  }
  return false;
}

// The "xn--" label `label` in its own characters, when they may be shown.
std::optional<std::string> DecodedLabel(const Idna& idna, std::string_view label) {
  std::optional<std::string> decoded = idna.LabelToUnicode(label);
  if (!decoded || idna.LabelToAscii(*decoded) != label || idna.CouldPassForAnother(*decoded)) {
    return std::nullopt;
  }
  return decoded;
}

}  // namespace

std::string ShownHost(std::string_view host) {
  const Idna& idna = Idna::Get();
  if (!idna.ready() || host.size() > kLongestHost) return std::string(host);
  std::string ascii(host);
  if (!IsAsciiOnly(host)) {
    std::optional<std::string> encoded = idna.NameToAscii(host);
    if (!encoded) return ascii;
    ascii = std::move(*encoded);
  }

  std::string shown;
  bool right_to_left = false;
  for (std::size_t start = 0;;) {
    const std::size_t dot = ascii.find('.', start);
    const std::string_view label = std::string_view(ascii).substr(start, dot - start);
    if (label.starts_with("xn--")) {
      const std::optional<std::string> decoded = DecodedLabel(idna, label);
      if (!decoded) return ascii;
      shown += *decoded;
      right_to_left = right_to_left || IsRightToLeft(*decoded);
    } else {
      shown += label;
    }
    if (dot == std::string::npos) break;
    shown += '.';
    start = dot + 1;
  }
  if (right_to_left && !idna.NameToUnicode(ascii)) return ascii;
  return shown;
}

}  // namespace tavern
