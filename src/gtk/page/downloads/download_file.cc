#include "gtk/page/downloads/download_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>
#include <vector>

#include "text/file_name.h"

namespace tavern::gtk {
namespace {

std::string InFolder(const std::string& folder, const std::string& name) {
  gchar* path = g_build_filename(folder.c_str(), name.c_str(), nullptr);
  std::string result = path;
  g_free(path);
  return result;
}

bool Exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

// Moves `from` to `to` unless `to` exists; errno tells why not.
bool MoveWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system that cannot refuse to replace: a link can.
  if (link(from.c_str(), to.c_str()) != 0) return false;
  g_unlink(from.c_str());
  return true;
}

constexpr std::string_view kPartialSuffix = ".part";

// Locks the hidden folder at `path` for this run; -1 when it cannot, or
// when another program's start removed it before the lock was taken.
int LockFolder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat status;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &status) != 0 || status.st_nlink == 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// The name of the file a hidden download folder ".NAME.XXXXXX.part" is for;
// empty when `folder` is named otherwise.
std::string DownloadNameOf(std::string_view folder) {
  constexpr std::size_t kRandomPart = 7;  // ".XXXXXX"
  if (!folder.starts_with('.') || !folder.ends_with(kPartialSuffix)) return {};
  folder.remove_prefix(1);
  folder.remove_suffix(kPartialSuffix.size());
  if (folder.size() <= kRandomPart || folder[folder.size() - kRandomPart] != '.') return {};
  return std::string(folder.substr(0, folder.size() - kRandomPart));
}

// Removes the hidden folder `name` of `folder_fd` if an ended run left it:
// it holds nothing but the download's files, and no program holds its lock.
bool RemoveIfLeft(int folder_fd, const char* name) {
  const std::string download = DownloadNameOf(name);
  if (download.empty()) return false;
  const int fd = openat(folder_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  const bool left =
      fstat(fd, &status) == 0 && status.st_uid == geteuid() && flock(fd, LOCK_EX | LOCK_NB) == 0;
  bool removed = false;
  if (left) {
    std::vector<std::string> inside;
    bool only_the_download = true;
    if (DIR* listing = fdopendir(dup(fd))) {
      while (const dirent* entry = readdir(listing)) {
        const std::string_view entry_name = entry->d_name;
        if (entry_name == "." || entry_name == "..") continue;
        // The partial file and the engine's own beside it.
        only_the_download =
            only_the_download && (entry_name == download || entry_name == download + ".wkdownload");
        inside.emplace_back(entry_name);
      }
      closedir(listing);
    }
    if (only_the_download) {
      for (const std::string& file : inside) unlinkat(fd, file.c_str(), 0);
      removed = unlinkat(folder_fd, name, AT_REMOVEDIR) == 0;
    }
  }
  close(fd);
  return removed;
}

}  // namespace

int RemoveLeftDownloads(const std::string& folder) {
  const int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder_fd < 0) return 0;
  std::vector<std::string> hidden;
  if (DIR* listing = fdopendir(dup(folder_fd))) {
    while (const dirent* entry = readdir(listing)) {
      const std::string_view name = entry->d_name;
      if (!DownloadNameOf(name).empty() &&
          (entry->d_type == DT_DIR || entry->d_type == DT_UNKNOWN)) {
        hidden.emplace_back(name);
      }
    }
    closedir(listing);
  }
  int removed = 0;
  for (const std::string& name : hidden) removed += RemoveIfLeft(folder_fd, name.c_str()) ? 1 : 0;
  close(folder_fd);
  return removed;
}

void RemoveLeftDownloadsOfEndedRuns() {
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  const std::string folder = downloads != nullptr && g_file_test(downloads, G_FILE_TEST_IS_DIR)
                                 ? downloads
                                 : g_get_home_dir();
  RemoveLeftDownloads(folder);
}

std::unique_ptr<DownloadFile> DownloadFile::Create(const std::string& folder,
                                                   const std::string& suggested) {
  std::string name = SafeFileName(suggested);
  // The bytes go into a hidden folder that only the user can enter: the
  // engine makes its own file there, readable by all, and nobody else may
  // read a file that is being written.
  std::string private_folder = InFolder(folder, "." + name + ".XXXXXX.part");
  if (g_mkdtemp_full(private_folder.data(), 0700) == nullptr) return nullptr;
  const int lock = LockFolder(private_folder);
  if (lock < 0) {
    g_rmdir(private_folder.c_str());
    return nullptr;
  }
  std::string partial = InFolder(private_folder, name);
  return std::unique_ptr<DownloadFile>(new DownloadFile(
      folder, std::move(name), std::move(private_folder), std::move(partial), lock));
}

DownloadFile::DownloadFile(std::string folder, std::string name, std::string private_folder,
                           std::string partial_path, int lock_fd)
    : folder_(std::move(folder)),
      name_(std::move(name)),
      private_folder_(std::move(private_folder)),
      partial_path_(std::move(partial_path)),
      lock_fd_(lock_fd) {}

DownloadFile::~DownloadFile() {
  RemovePartial();
  close(lock_fd_);
}

std::string DownloadFile::Keep() {
  const auto taken = [this](const std::string& name) { return Exists(InFolder(folder_, name)); };
  // Another program may take the free name first: then the next one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::optional<std::string> free = FreeFileName(name_, taken);
    if (!free) break;
    const std::string path = InFolder(folder_, *free);
    if (MoveWithoutReplacing(partial_path_, path)) {
      kept_ = true;
      RemovePartial();
      return path;
    }
    if (errno != EEXIST) break;
  }
  RemovePartial();
  return {};
}

void DownloadFile::RemovePartial() {
  if (!kept_) g_unlink(partial_path_.c_str());
  // The engine writes beside the file it is given until it is complete.
  g_unlink((partial_path_ + ".wkdownload").c_str());
  g_rmdir(private_folder_.c_str());
}

std::string DownloadFolder() {
  const char* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (downloads != nullptr && g_mkdir_with_parents(downloads, 0755) == 0) return downloads;
  return g_get_home_dir();
}

}  // namespace tavern::gtk
