#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tavern::gtk {

// Saves what the pages of the run download, without asking: into the
// user's Downloads folder (the home folder when there is none), under the
// name the server or the link suggests, made safe, and never over a file
// that is there. The bytes go to a hidden file beside it that takes the
// name only when complete; a download that fails, or is still running when
// this object goes, leaves no file. One at a time per process.
class Downloads {
 public:
  // Tells the user about a download (its start, progress and end) in one line.
  using Notice = std::function<void(const std::string& text)>;

  explicit Downloads(Notice notice);
  // Cancels the downloads still running and removes their partial files.
  ~Downloads();
  Downloads(const Downloads&) = delete;
  Downloads& operator=(const Downloads&) = delete;

  struct Transfer;
  // For the engine's signals: a download has started (a WebKitDownload);
  // one is over; tell the user `text`.
  void Start(void* engine_download);
  void Forget(void* engine_download);
  void Tell(const std::string& text);

 private:
  Notice notice_;
  unsigned long started_handler_ = 0;
  std::map<void*, std::unique_ptr<Transfer>> transfers_;
};

}  // namespace tavern::gtk
