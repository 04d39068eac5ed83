#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace tavern::testing {

// A process that keeps the pages of its own file out of memory and reads
// them back: the kernel counts the time it waits for them as memory
// pressure, with no need to take the machine's memory.
class PageCacheThrasher {
 public:
  // Writes the file, 64 MiB in /var/tmp.
  PageCacheThrasher();
  ~PageCacheThrasher();
  PageCacheThrasher(const PageCacheThrasher&) = delete;
  PageCacheThrasher& operator=(const PageCacheThrasher&) = delete;

  // Whether the file was written on a disk (on tmpfs its pages could go
  // only to swap).
  bool usable() const { return fd_ >= 0 && on_disk_; }
  // Starts the process; gives its id, or -1.
  pid_t Start();
  // Ends the process, if it runs, and waits for it.
  void Stop();

 private:
  [[noreturn]] void Thrash();

  int fd_ = -1;
  bool on_disk_ = false;
  pid_t pid_ = -1;
};

// A cgroup (v2) of the test's own, where the hierarchy may be written;
// removed with it, once the processes put into it have ended.
class OwnCgroup {
 public:
  OwnCgroup();
  ~OwnCgroup();
  OwnCgroup(const OwnCgroup&) = delete;
  OwnCgroup& operator=(const OwnCgroup&) = delete;

  // Moves process `pid` into it; false where there is no cgroup.
  bool Take(pid_t pid);
  std::string pressure_file() const { return path_ + "/memory.pressure"; }

 private:
  std::string path_;
};

}  // namespace tavern::testing
