#pragma once

#include <memory>
#include <string>

namespace tavern::gtk {

// The files of one download in one folder: a partial file that the bytes go
// to, in a hidden folder of its own that only the user may enter, and, once
// they are all there, the file under its own name. The run holds the hidden
// folder locked (flock) while it lives, so that another program's start
// tells it from one an ended run left (RemoveLeftDownloads).
class DownloadFile {
 public:
  // A partial file for a download suggested as `suggested` in `folder`;
  // nullptr when none can be made there.
  static std::unique_ptr<DownloadFile> Create(const std::string& folder,
                                              const std::string& suggested);
  // Removes the partial file unless it has been kept, and its folder.
  ~DownloadFile();
  DownloadFile(const DownloadFile&) = delete;
  DownloadFile& operator=(const DownloadFile&) = delete;

  // The name the file is to have, made safe; a taken name gets a number
  // when the file is kept.
  const std::string& name() const { return name_; }
  const std::string& partial_path() const { return partial_path_; }
  // Gives the complete partial file the first free name of name() and
  // returns its path; empty when that fails (the partial file then goes).
  std::string Keep();

 private:
  DownloadFile(std::string folder, std::string name, std::string private_folder,
               std::string partial_path, int lock_fd);
  void RemovePartial();

  std::string folder_;
  std::string name_;
  std::string private_folder_;
  std::string partial_path_;
  bool kept_ = false;
  int lock_fd_;
};

// The folder downloads are saved in: the user's Downloads folder, made if
// it is missing, else the home folder.
std::string DownloadFolder();

// Removes from `folder` the hidden folders of downloads that runs now ended
// left half-written (theirs only: of the user's own, no links, with no
// program holding them locked). Gives how many it removed.
int RemoveLeftDownloads(const std::string& folder);
// RemoveLeftDownloads on the folder downloads are saved in, where it exists.
void RemoveLeftDownloadsOfEndedRuns();

}  // namespace tavern::gtk
