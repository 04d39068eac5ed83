/*
 * Keeps the downloads list in one file inside `folder_`. Read accepts the file only when lstat
 * shows a regular file owned by the effective user, not writable by group or others, and no larger
 * than kLargestFile, and it gives an empty list on any failure. Write encodes the list and hands
 * the bytes to `writer_`, whose callback makes the folder and then replaces the file.
 */
#include "storage/download_list_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "storage/atomic_file.h"

namespace tavern {
namespace {

// Makes `folder` and its missing parents, 0700 each.
void MakeFolder(const std::string& folder) {
  // Searching from index 1 skips the root slash, so "/a/b" makes "/a" and then "/a/b"; mkdir
  // failures, such as a folder already there, are ignored.
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    mkdir(folder.substr(0, slash).c_str(), 0700);
  }
  mkdir(folder.c_str(), 0700);
}

}  // namespace

DownloadListFile::DownloadListFile(std::string folder)
    : folder_(std::move(folder)),
      path_(folder_ + "/" + kFileName),
      writer_([this](std::string_view bytes) {
        MakeFolder(folder_);
        return ReplacePrivateFile(path_, bytes);
      }) {}

std::vector<KeptDownload> DownloadListFile::Read() const {
  struct stat status;
  if (lstat(path_.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
      status.st_uid != geteuid() || (status.st_mode & 022) != 0 ||
      static_cast<std::size_t>(status.st_size) > kLargestFile) {
    return {};
  }
  const FileContent content = FileContent::Read(path_);
  if (content.state() != FileContent::State::kRead || content.bytes().size() > kLargestFile) {
    return {};
  }
  return DecodeDownloads(content.bytes()).value_or(std::vector<KeptDownload>());
}

void DownloadListFile::Write(const std::vector<KeptDownload>& downloads) {
  writer_.Hand(EncodeDownloads(downloads));
}

bool FileIsThere(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace tavern
