#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavern {

// One download as the downloads list keeps it for later runs.
struct KeptDownload {
  enum class State { kRunning, kSaved, kCancelled, kFailed };
  State state = State::kRunning;
  // The file's name.
  std::string name;
  // Where the complete file was saved: absolute when saved, else empty.
  std::string path;
  // Why it failed, as the member was told; empty unless failed.
  std::string reason;
  int64_t received_bytes = 0;
  // The length the server announced; 0: none.
  int64_t total_bytes = 0;
  bool operator==(const KeptDownload&) const = default;
};

// Limits of the kept list, so that a file cannot make the start slow or large.
inline constexpr std::size_t kMostKeptDownloads = 100;
inline constexpr std::size_t kLongestKeptText = 4096;

// Whether `download` keeps the rules above, its texts within the limit and
// its byte counts not negative.
bool IsKeepable(const KeptDownload& download);

// The downloads, newest first, as the list file's bytes: a heading line,
// each download's line with its texts after it, and a closing line with a
// checksum of all before it. Those that are not keepable are left out, and
// those beyond kMostKeptDownloads.
std::string EncodeDownloads(const std::vector<KeptDownload>& downloads);
// The downloads in `bytes`; nullopt for anything EncodeDownloads did not make.
std::optional<std::vector<KeptDownload>> DecodeDownloads(std::string_view bytes);

}  // namespace tavern
