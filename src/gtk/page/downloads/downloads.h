#pragma once

#include <map>
#include <memory>
#include <string>

#include "components/download_events.h"

namespace tavern::gtk {

// Saves what the pages of the run download, without asking: into the
// user's Downloads folder (the home folder when there is none), under the
// name the server or the link suggests, made safe, and never over a file
// that is there. The bytes go to a hidden file beside it that takes the
// name only when complete; a download that fails, or is still running when
// this object goes, leaves no file. One at a time per process.
class Downloads {
 public:
  // Soon after, from the main loop once it is idle, removes what downloads
  // of ended runs left half-written (RemoveLeftDownloadsOfEndedRuns).
  Downloads();
  // Cancels the downloads still running and removes their partial files.
  ~Downloads();
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  // Where the downloads are told from now on; nullptr: nowhere.
  void set_events(DownloadEvents* events) { events_ = events; }
  // Cancels download `id` while it runs (WindowPlatform::CancelDownload).
  void Cancel(DownloadId id);

  struct Transfer;
  // For the engine's signals: a download has started (a WebKitDownload);
  // one is over; where they are told, if anywhere.
  void Start(void* engine_download);
  void Forget(void* engine_download);
  DownloadEvents* events() const { return events_; }

 private:
  DownloadEvents* events_ = nullptr;
  DownloadId next_id_ = 1;
  unsigned long started_handler_ = 0;
  std::map<void*, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace tavern::gtk
