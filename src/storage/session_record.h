#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavern {

// The pages a run keeps for the next start, should it end unplanned.
struct SessionRecord {
  struct Page {
    // The page's address; DecodeSession takes only keepable ones (IsKeepableAddress).
    std::string address;
    // What the page itself keeps (its history...), opaque here; may be empty.
    std::string state;
    bool operator==(const Page&) const = default;
  };
  // In tab order.
  std::vector<Page> pages;
  // The index in `pages` of the page that was shown; -1 for none of them.
  int shown = -1;
  // The run's cookies that live only as long as it, opaque here; may be empty.
  std::string cookies;
  bool operator==(const SessionRecord&) const = default;
};

// Limits of a record, so that a file cannot make the start slow or large.
inline constexpr std::size_t kMostKeptPages = 200;
inline constexpr std::size_t kLargestPageState = 4u << 20;
inline constexpr std::size_t kLargestSessionFile = 16u << 20;
inline constexpr std::size_t kLargestSessionCookies = 1u << 20;

// The record as the session file's bytes: a heading line, the shown page,
// each page's address and state with their lengths, the cookies with their
// length when there are any, and a closing line with a checksum of all
// before it, so a file cut short or altered reads as such.
// Pages are written as given (the caller keeps only keepable addresses);
// those beyond the limits are left out (a shown page among them: none
// shown), and so are cookies over kLargestSessionCookies.
std::string EncodeSession(const SessionRecord& record);
// The record in `bytes`; nullopt for anything EncodeSession did not make:
// cut short, a wrong checksum, an address that is not keepable, a shown
// index out of range, limits crossed.
std::optional<SessionRecord> DecodeSession(std::string_view bytes);

}  // namespace tavern
