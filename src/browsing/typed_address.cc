/*
 * Decides whether address-box text is an address or search words, fills a search address with
 * percent-encoded words, and takes the host out of a full address. SchemeOf reads a leading scheme
 * and BareHost cuts the host out of text after the scheme. IsTypedAddress tests the scheme first,
 * then blanks, then the host's shape or the caller's known-host test. HostOf reuses BareHost on
 * the text after "://".
 */
#include "browsing/typed_address.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "text/trim.h"

namespace tavern {
namespace {

// Schemes whose addresses need no "//" after the colon.
constexpr std::array kSchemesWithoutAuthority{"about",      "data", "mailto",      "magnet",
                                              "javascript", "file", "view-source", "tel",
                                              "news",       "blob"};

std::string Lower(std::string_view text) {
  std::string lower(text);
  // Each byte goes to tolower as unsigned char, so bytes above 0x7F are valid arguments.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The scheme `text` starts with (before its ':'), lower case; empty for none.
std::string SchemeOf(std::string_view text) {
  if (text.empty() || !std::isalpha(static_cast<unsigned char>(text[0]))) return "";
  for (std::size_t i = 1; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ':') return Lower(text.substr(0, i));
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return "";
  }
  return "";
}

bool HasBlank(std::string_view text) {
  if (text.find_first_of(" \t\r\n") != std::string_view::npos) return true;
  // U+3000, the ideographic space, is three bytes in UTF-8 and is searched as a substring.
  return text.find("\u3000") != std::string_view::npos;
}

// The host part of an address without a scheme: before its path, query or
// fragment, without user and port.
std::string_view BareHost(std::string_view text) {
  text = text.substr(0, text.find_first_of("/?#"));
  if (const std::size_t at = text.rfind('@'); at != std::string_view::npos) {
    text.remove_prefix(at + 1);
  }
  // "[::1]:80" gives "[::1]", keeping the brackets; with no ']' find gives npos, npos + 1 wraps to
  // 0, and the host is empty.
  if (text.starts_with('[')) return text.substr(0, text.find(']') + 1);
  if (const std::size_t colon = text.rfind(':'); colon != std::string_view::npos) {
    text = text.substr(0, colon);
  }
  return text;
}

}  // namespace

bool IsTypedAddress(std::string_view typed, std::string_view known_host) {
  // Lowercased once, outside the lambda; an empty known_host matches no host.
  const std::string known = Lower(known_host);
  return IsTypedAddress(typed,
                        [&](std::string_view host) { return !known.empty() && host == known; });
}

bool IsTypedAddress(std::string_view typed,
                    const std::function<bool(std::string_view host)>& known) {
  typed = TrimSpaces(typed);
  if (typed.empty()) return true;
  const std::string scheme = SchemeOf(typed);
  if (!scheme.empty()) {
    // Any scheme followed by "//" counts as an address; "localhost:3000" has none, so it goes on
    // to the host test.
    if (typed.substr(scheme.size() + 1).starts_with("//")) return true;
    if (std::find(kSchemesWithoutAuthority.begin(), kSchemesWithoutAuthority.end(), scheme) !=
        kSchemesWithoutAuthority.end()) {
      return true;
    }
  }
  // Text with a blank, such as "new york", is always search words.
  if (HasBlank(typed)) return false;
  const std::string host = Lower(BareHost(typed));
  if (host.empty()) return false;
  // "example.com/path" has a dotted host and is an address; a bare "foo" is one only when `known`
  // accepts "foo".
  return host.starts_with('[') || host.find('.') != std::string::npos || host == "localhost" ||
         known(host);
}

std::string SearchAddress(std::string_view search, std::string_view words) {
  // Only the first %s is replaced; a second one stays as it is.
  const std::size_t slot = search.find("%s");
  if (slot == std::string_view::npos) return "";
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char byte : TrimSpaces(words)) {
    const unsigned char c = static_cast<unsigned char>(byte);
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += byte;
    } else {
      // Every other byte, each byte of a multi-byte UTF-8 character included, becomes %XX: a space
      // becomes "%20".
      encoded += '%';
      encoded += kHex[c >> 4];
      encoded += kHex[c & 15];
    }
  }
  return std::string(search.substr(0, slot)) + encoded + std::string(search.substr(slot + 2));
}

std::string HostOf(std::string_view address) {
  const std::size_t start = address.find("://");
  // Without "://" there is no host, so "mailto:x" gives an empty string.
  if (start == std::string_view::npos) return "";
  return Lower(BareHost(address.substr(start + 3)));
}

}  // namespace tavern
