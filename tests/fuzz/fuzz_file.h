#pragma once

// A scratch directory of one fuzzing process, on a memory file system where
// there is one, so that writing a file for each input costs little.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace tavern::fuzz {

class ScratchFile {
 public:
  // A directory of its own under $TMPDIR, else /dev/shm, else /tmp, holding
  // one file named `name`.
  explicit ScratchFile(std::string_view name) {
    const char* base = getenv("TMPDIR");
    std::string root = base != nullptr && *base != '\0'            ? base
                       : std::filesystem::is_directory("/dev/shm") ? "/dev/shm"
                                                                   : "/tmp";
    std::string pattern = root + "/tavern-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      perror(pattern.c_str());
      abort();
    }
    directory_ = pattern;
    path_ = directory_ + "/" + std::string(name);
  }
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;

  const std::string& path() const { return path_; }

  // Makes the file hold exactly `bytes`.
  void Fill(std::string_view bytes) const {
    const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
      perror(path_.c_str());
      abort();
    }
    while (!bytes.empty()) {
      const ssize_t n = write(fd, bytes.data(), bytes.size());
      if (n <= 0) {
        perror(path_.c_str());
        abort();
      }
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    close(fd);
  }

 private:
  std::string directory_;
  std::string path_;
};

// The one config.ini of this fuzzing process.
inline const ScratchFile& ConfigFile() {
  static const ScratchFile file("config.ini");
  return file;
}

// `bytes` in C escapes, for a report.
inline std::string Escaped(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\' || c == '"') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte >= 0x20 && byte < 0x7F) {
      out.push_back(c);
    } else {
      constexpr char kDigits[] = "0123456789ABCDEF";
      out.append("\\x").push_back(kDigits[byte >> 4]);
      out.push_back(kDigits[byte & 0xF]);
    }
  }
  return out;
}

// Stops the run with a message, so that libFuzzer keeps the input.
[[noreturn]] inline void Fail(std::string_view what) {
  fprintf(stderr, "\nBROKEN PROMISE: %.*s\n", static_cast<int>(what.size()), what.data());
  abort();
}

}  // namespace tavern::fuzz
