/*
 * Makes an empty file in the temporary folder and removes it when its last holder lets go, unless
 * its path was handed on first.
 */
#include "gtk/page/printing/temporary_file.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <utility>

namespace tavern::gtk {

std::shared_ptr<TemporaryFile> TemporaryFile::Create(const char* pattern) {
  gchar* path = nullptr;
  const gint fd = g_file_open_tmp(pattern, &path, nullptr);
  if (fd < 0) return nullptr;
  // Only the name is kept: the descriptor is closed at once, leaving an empty file for later
  // writers.
  g_close(fd, nullptr);
  auto file = std::make_shared<TemporaryFile>(path);
  g_free(path);
  return file;
}

TemporaryFile::~TemporaryFile() {
  // After HandOn the path is empty, so nothing is removed.
  if (!path_.empty()) g_remove(path_.c_str());
}

std::string TemporaryFile::HandOn() { return std::exchange(path_, std::string()); }

}  // namespace tavern::gtk
