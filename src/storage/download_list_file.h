#pragma once

#include <string>
#include <vector>

#include "storage/download_record.h"
#include "storage/latest_content_writer.h"

namespace tavern {

// The file that keeps the downloads list for later runs (downloads.list in
// a folder of the member's state), written privately (0600) and atomically
// on a thread of its own, so that a slow disk never stops the window.
class DownloadListFile {
 public:
  static constexpr const char* kFileName = "downloads.list";
  static constexpr std::size_t kLargestFile = 2u << 20;

  explicit DownloadListFile(std::string folder);
  DownloadListFile(const DownloadListFile&) = delete;
  DownloadListFile& operator=(const DownloadListFile&) = delete;

  // The kept downloads, newest first; none when the file is missing, is not
  // a regular file of the member's own closed to others' writes, is larger
  // than kLargestFile or is not a list (DecodeDownloads).
  std::vector<KeptDownload> Read() const;
  // Hands `downloads` over to replace the file (EncodeDownloads), the folder
  // made (0700) where it is missing. Only the latest list handed is sure to
  // be written.
  void Write(const std::vector<KeptDownload>& downloads);
  // Waits until what was handed over is written, or has failed.
  void Flush() { writer_.Flush(); }

  const std::string& path() const { return path_; }

 private:
  std::string folder_;
  std::string path_;
  LatestContentWriter writer_;
};

// Whether a regular file is at `path` (links followed).
bool FileIsThere(const std::string& path);

}  // namespace tavern
