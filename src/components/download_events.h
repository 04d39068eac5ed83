#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavern {

// Why a download left no file.
enum class DownloadFailure {
  kNetwork,       // the connection broke
  kDestination,   // the engine could not write the file
  kCancelled,     // cancelled
  kCutShort,      // the server ended the body before its announced length
  kCannotCreate,  // no file could be made for it in the downloads folder
  kCannotKeep,    // the complete file could not take its name
  kOther,
};

// Tells one download of the run from the others; never 0, never reused in a run.
using DownloadId = uint64_t;

// How one download stands, for the downloads list.
struct DownloadReport {
  enum class Stage { kRunning, kSaved, kFailed };
  DownloadId id = 0;
  // As the events below name it.
  std::string name;
  // Where the complete file is; empty unless saved.
  std::string path;
  // The downloads folder.
  std::string folder;
  int64_t received_bytes = 0;
  // The length the server announced; 0 when it announced none.
  int64_t total_bytes = 0;
  Stage stage = Stage::kRunning;
  // Why it failed, when it did.
  DownloadFailure failure = DownloadFailure::kOther;
};

// What the platform tells the program about the run's downloads, on the
// GUI thread, as they go. `name` is the file's name in the downloads folder
// (the name the site suggested where no file was made).
class DownloadEvents {
 public:
  virtual ~DownloadEvents() = default;

  // A download has begun writing `name`.
  virtual void OnDownloadStarted(std::string_view name) = 0;
  // `percent` (0-100) of a download of known length has arrived; raised
  // only when the whole percent changes.
  virtual void OnDownloadProgress(std::string_view name, int percent) = 0;
  // A download is complete and saved at `path`.
  virtual void OnDownloadSaved(std::string_view path) = 0;
  // A download ended without a file; `folder` is the downloads folder.
  virtual void OnDownloadFailed(std::string_view name, DownloadFailure why,
                                std::string_view folder) = 0;
  // How download `report.id` stands now: raised as it starts, as its bytes
  // arrive and once as it ends, each after the event above that says so.
  virtual void OnDownloadReport(const DownloadReport& /*report*/) {}
};

}  // namespace tavern
