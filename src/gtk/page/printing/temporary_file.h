#pragma once

#include <memory>
#include <string>

namespace tavern::gtk {

// A file in the temporary folder that goes away with its last holder
// unless handed on.
class TemporaryFile {
 public:
  // A new empty file whose name follows `pattern` (g_file_open_tmp's);
  // nullptr when none can be made.
  static std::shared_ptr<TemporaryFile> Create(const char* pattern);

  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Gives the path to a new owner, who removes the file; this one no longer will.
  std::string HandOn();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace tavern::gtk
