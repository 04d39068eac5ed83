/*
 * Encodes session cookies as lines of "cookie" followed by seven space-led LENGTH:BYTES fields,
 * and decodes them back. The fields are name, value, domain, path, two flag letters, a SameSite
 * word and an empty spare. Since fields may hold '\n', DecodeKeptCookies first walks the seven
 * fields with TakeField to find where a line really ends. It then passes that span to DecodeLine
 * for full checking. A line that fails either step is skipped up to the next '\n', so one damaged
 * entry does not lose those after it.
 */
#include "text/kept_cookies.h"

#include <charconv>

namespace tavern {
namespace {

constexpr std::string_view kMark = "cookie";

void AppendField(std::string& line, std::string_view field) {
  line += ' ';
  line += std::to_string(field.size());
  line += ':';
  line += field;
}

// Reads "LENGTH:BYTES" after a space at the front of `rest`.
std::optional<std::string_view> TakeField(std::string_view& rest) {
  // With rest " 3:abcX", this returns "abc" and leaves "X".
  if (rest.empty() || rest.front() != ' ') return std::nullopt;
  rest.remove_prefix(1);
  std::size_t length = 0;
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), length);
  // Refuses a length with no digits, digits running to the end, or anything but ':' after the
  // digits; from_chars also fails on a length too large for size_t.
  if (error != std::errc() || end == rest.data() || end == rest.data() + rest.size() ||
      *end != ':') {
    return std::nullopt;
  }
  rest.remove_prefix(end - rest.data() + 1);
  // A length past the remaining bytes means the line was cut off.
  if (length > rest.size()) return std::nullopt;
  const std::string_view field = rest.substr(0, length);
  rest.remove_prefix(length);
  return field;
}

std::optional<KeptCookie> DecodeLine(std::string_view line) {
  if (line.substr(0, kMark.size()) != kMark) return std::nullopt;
  line.remove_prefix(kMark.size());
  std::optional<std::string_view> fields[7];
  for (auto& field : fields) {
    field = TakeField(line);
    if (!field) return std::nullopt;
  }
  // Any bytes after the seventh field fail the line; DecodeKeptCookies passes the span without its
  // '\n'.
  if (!line.empty()) return std::nullopt;
  KeptCookie cookie{std::string(*fields[0]), std::string(*fields[1]), std::string(*fields[2]),
                    std::string(*fields[3])};
  const std::string_view flags = *fields[4];
  const std::string_view same_site = *fields[5];
  // The spare field must be empty, as EncodeKeptCookies writes it.
  if (flags.size() != 2 || (flags[0] != 's' && flags[0] != '-') ||
      (flags[1] != 'h' && flags[1] != '-') || !fields[6]->empty()) {
    return std::nullopt;
  }
  cookie.secure = flags[0] == 's';
  cookie.http_only = flags[1] == 'h';
  if (same_site == "none") {
    cookie.same_site = KeptCookie::SameSite::kNone;
  } else if (same_site == "lax") {
    cookie.same_site = KeptCookie::SameSite::kLax;
  } else if (same_site == "strict") {
    cookie.same_site = KeptCookie::SameSite::kStrict;
  } else {
    return std::nullopt;
  }
  // A cookie with neither name nor value, or with no domain, is dropped.
  if ((cookie.name.empty() && cookie.value.empty()) || cookie.domain.empty()) return std::nullopt;
  return cookie;
}

std::string_view SameSiteWord(KeptCookie::SameSite same_site) {
  switch (same_site) {
    case KeptCookie::SameSite::kNone:
      return "none";
    case KeptCookie::SameSite::kStrict:
      return "strict";
    case KeptCookie::SameSite::kLax:
      // kLax falls through to the "lax" after the switch.
      break;
  }
  return "lax";
}

}  // namespace

std::string EncodeKeptCookies(const std::vector<KeptCookie>& cookies) {
  std::string text;
  std::size_t count = 0;
  for (const KeptCookie& cookie : cookies) {
    // Stops once kMostKeptCookies lines have been taken.
    if (count == kMostKeptCookies) break;
    std::string line(kMark);
    AppendField(line, cookie.name);
    AppendField(line, cookie.value);
    AppendField(line, cookie.domain);
    AppendField(line, cookie.path);
    AppendField(line, std::string{cookie.secure ? 's' : '-', cookie.http_only ? 'h' : '-'});
    AppendField(line, SameSiteWord(cookie.same_site));
    // Room for a field a later version may need, empty today.
    AppendField(line, "");
    line += '\n';
    // A line that would pass kLargestKeptCookies is skipped, but later, shorter ones may still
    // fit.
    if (text.size() + line.size() > kLargestKeptCookies) continue;
    text += line;
    ++count;
  }
  return text;
}

std::vector<KeptCookie> DecodeKeptCookies(std::string_view text) {
  std::vector<KeptCookie> cookies;
  while (!text.empty()) {
    // A field may hold a line break: the line ends where its fields do.
    std::string_view rest = text;
    std::optional<KeptCookie> cookie;
    if (rest.substr(0, kMark.size()) == kMark) {
      std::string_view fields = rest.substr(kMark.size());
      bool whole = true;
      for (int i = 0; i < 7 && whole; ++i) whole = TakeField(fields).has_value();
      // The seventh field must be followed by '\n'; a line that ends early or lacks it falls to
      // the skip below.
      if (whole && !fields.empty() && fields.front() == '\n') {
        const std::size_t length = rest.size() - fields.size();
        cookie = DecodeLine(rest.substr(0, length));
        // Drops the line and its '\n' whether or not DecodeLine accepts it.
        text.remove_prefix(length + 1);
        if (cookie) cookies.push_back(std::move(*cookie));
        continue;
      }
    }
    // Skips past the next raw '\n', which may lie inside a field of a damaged line.
    const std::size_t end = text.find('\n');
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return cookies;
}

}  // namespace tavern
