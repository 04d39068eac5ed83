#include "gtk/page/downloads/download_file.h"

#include <fcntl.h>
#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstdio>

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

}  // namespace

std::unique_ptr<DownloadFile> DownloadFile::Create(const std::string& folder,
                                                   const std::string& suggested) {
  std::string name = SafeFileName(suggested);
  // The bytes go into a hidden folder that only the user can enter: the
  // engine makes its own file there, readable by all, and nobody else may
  // read a file that is being written.
  std::string private_folder = InFolder(folder, "." + name + ".XXXXXX.part");
  if (g_mkdtemp_full(private_folder.data(), 0700) == nullptr) return nullptr;
  std::string partial = InFolder(private_folder, name);
  return std::unique_ptr<DownloadFile>(
      new DownloadFile(folder, std::move(name), std::move(private_folder), std::move(partial)));
}

DownloadFile::DownloadFile(std::string folder, std::string name, std::string private_folder,
                           std::string partial_path)
    : folder_(std::move(folder)),
      name_(std::move(name)),
      private_folder_(std::move(private_folder)),
      partial_path_(std::move(partial_path)) {}

DownloadFile::~DownloadFile() { RemovePartial(); }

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
