/*
 * Provides the pieces for making memory pressure without using up memory. The constructor writes a
 * 64 MiB file and unlinks it at once. Start forks a child that maps the file, reads every page and
 * then asks the kernel to page it all out, in an endless loop. Stop and the destructor kill that
 * child. OwnCgroup makes a v2 cgroup whose memory.pressure file shows the stalls of the processes
 * moved into it with Take.
 */
#include "gtk/memory_stall.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tavern::testing {
namespace {

constexpr size_t kBytes = 64u << 20;

}  // namespace

PageCacheThrasher::PageCacheThrasher() {
  char name[] = "/var/tmp/tavern-thrash-XXXXXX";
  fd_ = mkstemp(name);
  if (fd_ < 0) return;
  // Unlinked at once: the data lives only as long as fd_, even if the test dies.
  unlink(name);
  struct statfs fs {};
  // On tmpfs the pages have no disk to go back to, so the thrashing would cause no stalls there.
  on_disk_ = fstatfs(fd_, &fs) == 0 && fs.f_type != TMPFS_MAGIC;
  const std::string block(1 << 20, 'x');
  for (size_t done = 0; done < kBytes; done += block.size()) {
    if (write(fd_, block.data(), block.size()) != static_cast<ssize_t>(block.size())) {
      on_disk_ = false;
    }
  }
  fsync(fd_);
}

PageCacheThrasher::~PageCacheThrasher() {
  Stop();
  if (fd_ >= 0) close(fd_);
}

pid_t PageCacheThrasher::Start() {
  pid_ = fork();
  // The child never returns from Thrash; the parent gets the child's id, or -1 if fork failed.
  if (pid_ == 0) Thrash();
  return pid_;
}

void PageCacheThrasher::Stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void PageCacheThrasher::Thrash() {
  // The child is killed when its parent dies, so it cannot keep thrashing on its own.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  auto* pages = static_cast<volatile char*>(mmap(nullptr, kBytes, PROT_READ, MAP_SHARED, fd_, 0));
  if (pages == MAP_FAILED) _exit(1);
  while (true) {
    // Read twice, so that the kernel counts the pages as ones in use.
    for (int round = 0; round < 2; ++round) {
      // One byte in each 4096 bytes touches every page, assuming 4 KiB pages.
      for (size_t at = 0; at < kBytes; at += 4096) (void)pages[at];
    }
    // If the kernel refuses MADV_PAGEOUT, the child exits with 2 rather than spin on pages that
    // stay in memory.
    if (madvise(const_cast<char*>(pages), kBytes, MADV_PAGEOUT) != 0) _exit(2);
  }
}

OwnCgroup::OwnCgroup() {
  for (const std::string root : {"/sys/fs/cgroup/unified", "/sys/fs/cgroup"}) {
    // A v2 hierarchy, which has pressure files.
    if (!std::filesystem::exists(root + "/cgroup.procs") ||
        !std::filesystem::exists(root + "/memory.pressure")) {
      continue;
    }
    const std::string path = root + "/tavern-pressure-" + std::to_string(getpid());
    // The first root where mkdir succeeds is used; the pid in the name keeps concurrent test
    // processes apart.
    if (mkdir(path.c_str(), 0755) == 0) {
      path_ = path;
      return;
    }
  }
}

OwnCgroup::~OwnCgroup() {
  // rmdir fails while processes remain in the cgroup, which is why Stop must come first.
  if (!path_.empty()) rmdir(path_.c_str());
}

bool OwnCgroup::Take(pid_t pid) {
  if (path_.empty()) return false;
  std::ofstream procs(path_ + "/cgroup.procs");
  // The flush makes a write the kernel refuses show up in good().
  procs << pid << std::flush;
  return procs.good();
}

}  // namespace tavern::testing
