#pragma once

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
};

}  // namespace tavern
