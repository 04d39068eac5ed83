/*
 * Turns a SessionRecord into text and back. The text holds a heading, a "shown N" or "shown none"
 * line, and for each page a "page A S" line followed by A address bytes, S state bytes and a '\n'.
 * An optional "cookies N" line follows with its N bytes and a '\n', then an "end SUM" line.
 * Encoding leaves out whatever would cross the limits and renumbers the shown index to match.
 * Decoding accepts only that exact layout with a matching checksum.
 */
#include "storage/session_record.h"

#include <charconv>
#include <cstdint>

#include "storage/file_checksum.h"
#include "text/keepable_address.h"

namespace tavern {
namespace {

constexpr std::string_view kHeading = "tavern-browser session 1\n";

// Reads the text before the next '\n' of `rest` and moves past it.
std::optional<std::string_view> TakeLine(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return line;
}

// A decimal number without sign, leading zeros or anything after it.
template <class Number>
std::optional<Number> ParseNumber(std::string_view text) {
  // Leading zeros are refused so each number has a single spelling: "0" passes, "07" fails.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  Number value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// "WORD NUMBER [NUMBER]" with exactly the given word.
std::optional<std::string_view> AfterWord(std::string_view line, std::string_view word) {
  // With word "page", "page 12 0" gives "12 0", while "page" alone or "pages 1" gives nullopt.
  if (line.size() <= word.size() || line.substr(0, word.size()) != word ||
      line[word.size()] != ' ') {
    return std::nullopt;
  }
  return line.substr(word.size() + 1);
}

}  // namespace

std::string EncodeSession(const SessionRecord& record) {
  std::string body(kHeading);
  std::vector<const SessionRecord::Page*> kept;
  int shown = -1;
  const std::string_view cookies = record.cookies.size() <= kLargestSessionCookies
                                       ? std::string_view(record.cookies)
                                       : std::string_view();
  // Each length line is budgeted at 64 bytes. Cookies over kLargestSessionCookies are dropped
  // whole, not cut.
  std::size_t size = kHeading.size() + (cookies.empty() ? 0 : cookies.size() + 64);
  for (std::size_t i = 0; i < record.pages.size() && kept.size() < kMostKeptPages; ++i) {
    const SessionRecord::Page& page = record.pages[i];
    const std::string_view state =
        page.state.size() <= kLargestPageState ? std::string_view(page.state) : std::string_view();
    // Room for the page's lines and the closing line.
    if (size + page.address.size() + state.size() + 64 + 64 > kLargestSessionFile) break;
    size += page.address.size() + state.size() + 64;
    // The shown index is renumbered among kept pages. If it is never reached, `shown` stays -1 and
    // "shown none" is written.
    if (static_cast<int>(i) == record.shown) shown = static_cast<int>(kept.size());
    kept.push_back(&page);
  }
  body += "shown " + (shown < 0 ? std::string("none") : std::to_string(shown)) + "\n";
  for (const SessionRecord::Page* page : kept) {
    const std::size_t state_size = page->state.size() <= kLargestPageState ? page->state.size() : 0;
    body +=
        "page " + std::to_string(page->address.size()) + " " + std::to_string(state_size) + "\n";
    body += page->address;
    body.append(page->state, 0, state_size);
    body += "\n";
  }
  if (!cookies.empty()) {
    body += "cookies " + std::to_string(cookies.size()) + "\n";
    body += cookies;
    body += "\n";
  }
  // The checksum covers every byte before this line, the heading included.
  body += "end " + FileChecksum(body) + "\n";
  return body;
}

std::optional<SessionRecord> DecodeSession(std::string_view bytes) {
  if (bytes.size() > kLargestSessionFile) return std::nullopt;
  if (bytes.substr(0, kHeading.size()) != kHeading) return std::nullopt;
  std::string_view rest = bytes.substr(kHeading.size());
  SessionRecord record;

  const std::optional<std::string_view> shown_line = TakeLine(rest);
  const std::optional<std::string_view> shown =
      shown_line ? AfterWord(*shown_line, "shown") : std::nullopt;
  if (!shown) return std::nullopt;
  std::optional<std::size_t> shown_index;
  if (*shown != "none") {
    shown_index = ParseNumber<std::size_t>(*shown);
    if (!shown_index) return std::nullopt;
  }

  while (true) {
    // This is the offset of the current line within `bytes`, so the checksum can be taken over
    // everything before an "end" line.
    const std::size_t line_start = bytes.size() - rest.size();
    const std::optional<std::string_view> line = TakeLine(rest);
    if (!line) return std::nullopt;
    if (const auto sum = AfterWord(*line, "end")) {
      // Any byte after the "end" line makes the whole file unreadable.
      if (*sum != FileChecksum(bytes.substr(0, line_start)) || !rest.empty()) return std::nullopt;
      break;
    }
    if (const auto size_text = AfterWord(*line, "cookies")) {
      // Once, after the pages, and never empty.
      const auto size = ParseNumber<std::size_t>(*size_text);
      // A second cookies line fails, since the first left `record.cookies` non-empty. The size
      // must leave room for the '\n': with size 3, `rest` must start "abc\n".
      if (!record.cookies.empty() || !size || *size == 0 || *size > kLargestSessionCookies ||
          *size >= rest.size() || rest[*size] != '\n') {
        return std::nullopt;
      }
      record.cookies = std::string(rest.substr(0, *size));
      rest.remove_prefix(*size + 1);
      continue;
    }
    const std::optional<std::string_view> sizes = AfterWord(*line, "page");
    // A page line after the cookies is refused, keeping pages before cookies as EncodeSession
    // writes them.
    if (!record.cookies.empty()) return std::nullopt;
    if (!sizes || record.pages.size() >= kMostKeptPages) return std::nullopt;
    const std::size_t space = sizes->find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const auto address_size = ParseNumber<std::size_t>(sizes->substr(0, space));
    const auto state_size = ParseNumber<std::size_t>(sizes->substr(space + 1));
    // The sizes are compared before subtracting so nothing wraps. With A=5 and S=2, `rest` needs
    // at least 8 bytes and `rest[7]` must be '\n'.
    if (!address_size || !state_size || *state_size > kLargestPageState ||
        *address_size > rest.size() || *state_size > rest.size() - *address_size ||
        rest.size() - *address_size - *state_size < 1 ||
        rest[*address_size + *state_size] != '\n') {
      return std::nullopt;
    }
    SessionRecord::Page page{std::string(rest.substr(0, *address_size)),
                             std::string(rest.substr(*address_size, *state_size))};
    if (!IsKeepableAddress(page.address)) return std::nullopt;
    rest.remove_prefix(*address_size + *state_size + 1);
    record.pages.push_back(std::move(page));
  }
  // The shown index is checked only after all pages are read, since it must fall within their
  // count.
  if (shown_index) {
    if (*shown_index >= record.pages.size()) return std::nullopt;
    record.shown = static_cast<int>(*shown_index);
  }
  return record;
}

}  // namespace tavern
