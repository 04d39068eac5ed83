#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavern {

// A cookie that lives only as long as the run (it has no expiry), as kept
// with the session for after an unplanned end.
struct KeptCookie {
  enum class SameSite { kNone, kLax, kStrict };
  std::string name;
  std::string value;
  // As the engine holds it: a leading '.' for a cookie of the domain and
  // its subdomains, none for one of that host alone.
  std::string domain;
  std::string path;
  bool secure = false;
  bool http_only = false;
  SameSite same_site = SameSite::kLax;
  bool operator==(const KeptCookie&) const = default;
};

// Most cookies and bytes the text holds: cookies past them are left out.
inline constexpr std::size_t kMostKeptCookies = 3000;
inline constexpr std::size_t kLargestKeptCookies = 1u << 20;

// The cookies as text: one line each, its fields length-prefixed, so that
// the texts of several runs joined end to end are the text of all of them.
std::string EncodeKeptCookies(const std::vector<KeptCookie>& cookies);
// The cookies in `text`; a line that is not one EncodeKeptCookies made, or
// a cookie with no name and no value or no domain, is left out alone.
std::vector<KeptCookie> DecodeKeptCookies(std::string_view text);

}  // namespace tavern
