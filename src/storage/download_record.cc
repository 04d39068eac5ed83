/*
 * Turns the kept downloads into text and back. EncodeDownloads writes a heading line, then a
 * "download" line for each keepable record, giving its state word, two byte counts and three text
 * lengths, followed by the three texts joined and a newline. A closing "end" line carries
 * FileChecksum of every byte before it. DecodeDownloads walks the same layout and rejects the
 * whole input at the first thing out of place: a bad heading, state, number or length, texts
 * running past the data, a wrong checksum, bytes after the end line, or a record IsKeepable
 * refuses.
 */
#include "storage/download_record.h"

#include <charconv>
#include <limits>

#include "storage/file_checksum.h"

namespace tavern {
namespace {

constexpr std::string_view kHeading = "tavern-browser downloads 1\n";

// Each word's index is the State value it names, so the order must follow the enum;
// EncodeDownloads indexes by the cast state, and StateOfWord casts the index back.
constexpr std::string_view kStateWords[] = {"running", "saved", "cancelled", "failed"};

std::optional<KeptDownload::State> StateOfWord(std::string_view word) {
  for (std::size_t i = 0; i < std::size(kStateWords); ++i) {
    if (word == kStateWords[i]) return static_cast<KeptDownload::State>(i);
  }
  return std::nullopt;
}

// The words of `line` split at single spaces.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = line.find(' ', start);
    // When no space is left, `space - start` reaches past the end and substr takes the rest; two
    // spaces in a row give an empty word, which ParseNumber refuses.
    words.push_back(line.substr(start, space - start));
    if (space == std::string_view::npos) return words;
    start = space + 1;
  }
}

// A decimal number without sign, leading zeros or anything after it, at
// most the largest int64_t.
std::optional<uint64_t> ParseNumber(std::string_view text) {
  // Refusing leading zeros gives each number one spelling: "0" passes, "007" does not.
  if (text.empty() || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Capping at the int64_t maximum keeps the later cast to int64_t from turning negative.
  if (error != std::errc() || end != text.data() + text.size() ||
      value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

bool IsKeepable(const KeptDownload& download) {
  const bool saved = download.state == KeptDownload::State::kSaved;
  const bool failed = download.state == KeptDownload::State::kFailed;
  return download.name.size() <= kLongestKeptText && download.path.size() <= kLongestKeptText &&
         download.reason.size() <= kLongestKeptText &&
         (saved ? download.path.starts_with('/') : download.path.empty()) &&
         (failed || download.reason.empty()) && download.received_bytes >= 0 &&
         download.total_bytes >= 0;
}

std::string EncodeDownloads(const std::vector<KeptDownload>& downloads) {
  std::string body(kHeading);
  std::size_t kept = 0;
  for (const KeptDownload& download : downloads) {
    // Only keepable records count toward the cap, so unkeepable ones among the first hundred do
    // not shorten the list.
    if (kept == kMostKeptDownloads) break;
    if (!IsKeepable(download)) continue;
    ++kept;
    // Texts go in raw after their lengths, so they may hold spaces or newlines. For example, a
    // saved "a.txt" at "/t/a.txt" with 5 of 10 bytes gives "download saved 5 10 5 8
    // 0\na.txt/t/a.txt\n".
    body += "download " + std::string(kStateWords[static_cast<int>(download.state)]) + " " +
            std::to_string(download.received_bytes) + " " + std::to_string(download.total_bytes) +
            " " + std::to_string(download.name.size()) + " " +
            std::to_string(download.path.size()) + " " + std::to_string(download.reason.size()) +
            "\n" + download.name + download.path + download.reason + "\n";
  }
  body += "end " + FileChecksum(body) + "\n";
  return body;
}

std::optional<std::vector<KeptDownload>> DecodeDownloads(std::string_view bytes) {
  if (!bytes.starts_with(kHeading)) return std::nullopt;
  std::string_view rest = bytes.substr(kHeading.size());
  std::vector<KeptDownload> downloads;
  while (true) {
    // The offset of the current line in `bytes`, so the end line's checksum covers exactly the
    // prefix the encoder hashed.
    const std::size_t line_start = bytes.size() - rest.size();
    const std::size_t end = rest.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::vector<std::string_view> words = Words(rest.substr(0, end));
    rest.remove_prefix(end + 1);
    if (words.size() == 2 && words[0] == "end") {
      if (words[1] != FileChecksum(bytes.substr(0, line_start)) || !rest.empty()) {
        return std::nullopt;
      }
      return downloads;
    }
    // A 101st record fails the whole decode, matching the cap EncodeDownloads keeps.
    if (words.size() != 7 || words[0] != "download" || downloads.size() == kMostKeptDownloads) {
      return std::nullopt;
    }
    const std::optional<KeptDownload::State> state = StateOfWord(words[1]);
    std::optional<uint64_t> numbers[5];
    for (std::size_t i = 0; i < 5; ++i) {
      numbers[i] = ParseNumber(words[i + 2]);
      if (!numbers[i]) return std::nullopt;
    }
    const uint64_t name_size = *numbers[2], path_size = *numbers[3], reason_size = *numbers[4];
    // Each length is at most 4096, so their sum cannot overflow; the +1 is the newline that must
    // follow the texts at once.
    if (!state || name_size > kLongestKeptText || path_size > kLongestKeptText ||
        reason_size > kLongestKeptText || name_size + path_size + reason_size + 1 > rest.size() ||
        rest[name_size + path_size + reason_size] != '\n') {
      return std::nullopt;
    }
    KeptDownload download;
    download.state = *state;
    download.received_bytes = static_cast<int64_t>(*numbers[0]);
    download.total_bytes = static_cast<int64_t>(*numbers[1]);
    download.name = std::string(rest.substr(0, name_size));
    download.path = std::string(rest.substr(name_size, path_size));
    download.reason = std::string(rest.substr(name_size + path_size, reason_size));
    // Checking again means that only what EncodeDownloads could have written is accepted; for
    // example, a running record with a path is refused.
    if (!IsKeepable(download)) return std::nullopt;
    rest.remove_prefix(name_size + path_size + reason_size + 1);
    downloads.push_back(std::move(download));
  }
}

}  // namespace tavern
