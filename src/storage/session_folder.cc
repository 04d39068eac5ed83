#include "storage/session_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>

#include "storage/atomic_file.h"

namespace tavern {
namespace {

constexpr std::string_view kRunPrefix = "run-";
constexpr std::string_view kSessionSuffix = ".session";
constexpr std::string_view kLockSuffix = ".lock";
// What ReplaceFile leaves beside a session file when the run ends mid-write.
constexpr std::string_view kWriteInfix = ".session.new-";
constexpr std::string_view kBrokenSuffix = ".broken";
// The pages the last normal end kept for the next start to offer.
constexpr std::string_view kPreviousName = "previous.session";
// How many runs in a row ended soon after their start, as a decimal number.
constexpr std::string_view kEndedSoonName = "ended-soon";

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Makes `folder` and its missing parents, 0700 each; gives whether `folder`
// is a folder of the user's own, 0700, and no symbolic link.
bool MakePrivateFolder(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
       slash = folder.find('/', slash + 1)) {
    mkdir(folder.substr(0, slash).c_str(), 0700);
  }
  mkdir(folder.c_str(), 0700);
  struct stat status;
  if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
      status.st_uid != geteuid()) {
    return false;
  }
  if ((status.st_mode & 07777) != 0700 && chmod(folder.c_str(), 0700) != 0) return false;
  return true;
}

std::string NewRunId() {
  std::random_device device;
  const auto now = std::chrono::system_clock::now().time_since_epoch().count();
  char random[9];
  std::snprintf(random, sizeof random, "%08x", device() ^ static_cast<unsigned>(now));
  return std::to_string(getpid()) + "-" + random;
}

// The run id of a file of the folder: run-ID.session, run-ID.lock,
// .run-ID.session.new-...; empty for other files.
std::string RunIdOf(std::string_view name) {
  if (name.starts_with('.')) {
    name.remove_prefix(1);
    const std::size_t infix = name.find(kWriteInfix);
    if (infix == std::string_view::npos) return "";
    name = name.substr(0, infix);
  } else if (EndsWith(name, kSessionSuffix)) {
    name.remove_suffix(kSessionSuffix.size());
  } else if (EndsWith(name, kLockSuffix)) {
    name.remove_suffix(kLockSuffix.size());
  } else {
    return "";
  }
  if (!name.starts_with(kRunPrefix) || name.size() == kRunPrefix.size()) return "";
  name.remove_prefix(kRunPrefix.size());
  if (name.find('/') != std::string_view::npos) return "";
  return std::string(name);
}

struct EndedRun {
  std::string id;
  // The session file's change time, for the order; 0 when there is none.
  int64_t changed = 0;
  std::vector<std::string> temporaries;
};

// Reads a session file that must be a regular file of the user's own,
// closed to others' writes and no larger than a session may be; nullopt otherwise.
std::optional<std::string> ReadOwnFile(int folder_fd, const std::string& name) {
  const int fd =
      openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> bytes;
  struct stat status;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == geteuid() &&
      (status.st_mode & 022) == 0 && status.st_size >= 0 &&
      static_cast<std::size_t>(status.st_size) <= kLargestSessionFile) {
    std::string data(static_cast<std::size_t>(status.st_size), '\0');
    std::size_t got = 0;
    while (got < data.size()) {
      const ssize_t n = read(fd, data.data() + got, data.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += static_cast<std::size_t>(n);
    }
    if (got == data.size()) bytes = std::move(data);
  }
  close(fd);
  return bytes;
}

}  // namespace

std::unique_ptr<SessionFolder> SessionFolder::Open(const std::string& folder) {
  if (folder.empty() || folder[0] != '/' || !MakePrivateFolder(folder)) return nullptr;
  for (int attempt = 0; attempt < 10; ++attempt) {
    const std::string id = NewRunId();
    const std::string lock = folder + "/" + std::string(kRunPrefix) + id + std::string(kLockSuffix);
    const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    // Another start may have found the new lock free and removed it before
    // it was taken: such a lock guards nothing, so take another.
    struct stat status;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &status) != 0 || status.st_nlink == 0) {
      close(fd);
      continue;
    }
    return std::unique_ptr<SessionFolder>(new SessionFolder(folder, id, fd));
  }
  return nullptr;
}

SessionFolder::SessionFolder(std::string path, std::string id, int lock_fd)
    : path_(std::move(path)),
      id_(std::move(id)),
      lock_fd_(lock_fd),
      writer_([file = session_path()](std::string_view bytes) {
        return ReplacePrivateFile(file, bytes);
      }) {}

SessionFolder::~SessionFolder() { Remove(); }

std::string SessionFolder::session_path() const {
  return path_ + "/" + std::string(kRunPrefix) + id_ + std::string(kSessionSuffix);
}

bool SessionFolder::Write(std::string bytes) {
  if (lock_fd_ < 0) return false;
  return writer_.Hand(std::move(bytes));
}

void SessionFolder::Flush() { writer_.Flush(); }

void SessionFolder::Remove() {
  // A write under way would put the file back after its removal.
  writer_.Stop();
  if (lock_fd_ < 0) return;
  unlink(session_path().c_str());
  // The lock goes last: while it is there and held, no other start takes the session.
  unlink((path_ + "/" + std::string(kRunPrefix) + id_ + std::string(kLockSuffix)).c_str());
  close(lock_fd_);
  lock_fd_ = -1;
}

void SessionFolder::KeepAsPrevious(const std::string& bytes) {
  // A write under way would put this run's file back after its removal.
  writer_.Stop();
  WritePrevious(bytes);
  Remove();
}

void SessionFolder::WritePrevious(const std::string& bytes) {
  if (!bytes.empty() && lock_fd_ >= 0) {
    ReplacePrivateFile(path_ + "/" + std::string(kPreviousName), bytes);
  }
}

void SessionFolder::MarkLived() {
  if (lock_fd_ >= 0) (void)!pwrite(lock_fd_, "1", 1, 0);
}

int SessionFolder::RunsEndedSoon() const {
  const int folder_fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder_fd < 0) return 0;
  const std::optional<std::string> bytes = ReadOwnFile(folder_fd, std::string(kEndedSoonName));
  close(folder_fd);
  if (!bytes || bytes->empty() || bytes->size() > 3) return 0;
  int count = 0;
  for (const char digit : *bytes) {
    if (digit < '0' || digit > '9') return 0;
    count = count * 10 + (digit - '0');
  }
  return count;
}

void SessionFolder::StoreRunsEndedSoon(int count) {
  if (lock_fd_ < 0) return;
  const std::string path = path_ + "/" + std::string(kEndedSoonName);
  if (count == 0) {
    unlink(path.c_str());
    return;
  }
  ReplacePrivateFile(path_ + "/" + std::string(kEndedSoonName),
                     std::to_string(std::min(count, 99)));
}

std::optional<SessionRecord> SessionFolder::Previous() const {
  const int folder_fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder_fd < 0) return std::nullopt;
  const std::string name(kPreviousName);
  std::optional<SessionRecord> record;
  struct stat status;
  if (fstatat(folder_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
    if (const std::optional<std::string> bytes = ReadOwnFile(folder_fd, name)) {
      record = DecodeSession(*bytes);
    }
    if (!record) {
      const std::string aside = name + std::string(kBrokenSuffix);
      renameat(folder_fd, name.c_str(), folder_fd, aside.c_str());
      std::fprintf(stderr,
                   "tavern-browser: the kept session %s/%s cannot be read; set aside as %s\n",
                   path_.c_str(), name.c_str(), aside.c_str());
    }
  }
  close(folder_fd);
  return record;
}

std::vector<SessionRecord> SessionFolder::TakeEnded() {
  std::vector<SessionRecord> sessions;
  const int folder_fd = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder_fd < 0) return sessions;
  std::map<std::string, EndedRun> runs;
  if (DIR* listing = fdopendir(dup(folder_fd))) {
    while (const dirent* entry = readdir(listing)) {
      const std::string name = entry->d_name;
      const std::string id = RunIdOf(name);
      if (id.empty() || id == id_) continue;
      EndedRun& run = runs[id];
      run.id = id;
      if (name.starts_with('.')) {
        run.temporaries.push_back(name);
      } else if (EndsWith(name, kSessionSuffix)) {
        struct stat status;
        if (fstatat(folder_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
          run.changed =
              static_cast<int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
        }
      }
    }
    closedir(listing);
  }
  std::vector<EndedRun> ordered;
  for (auto& [id, run] : runs) ordered.push_back(std::move(run));
  std::sort(ordered.begin(), ordered.end(),
            [](const EndedRun& a, const EndedRun& b) { return a.changed < b.changed; });

  std::size_t taken = 0;
  for (const EndedRun& run : ordered) {
    if (taken == kMostEndedSessions) break;
    const std::string base = std::string(kRunPrefix) + run.id;
    const std::string lock_name = base + std::string(kLockSuffix);
    const std::string session_name = base + std::string(kSessionSuffix);
    const int lock =
        openat(folder_fd, lock_name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A lock held: that run goes on. No lock at all: its run has ended (a
    // lock is made before the first session is written, and goes last).
    if (lock >= 0 && flock(lock, LOCK_EX | LOCK_NB) != 0) {
      close(lock);
      continue;
    }
    ++taken;
    struct stat status;
    if (fstatat(folder_fd, session_name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
      const std::optional<std::string> bytes = ReadOwnFile(folder_fd, session_name);
      std::optional<SessionRecord> record;
      if (bytes) record = DecodeSession(*bytes);
      if (record) {
        sessions.push_back(std::move(*record));
        unlinkat(folder_fd, session_name.c_str(), 0);
        // A run that lived past its start wrote into its lock; no lock at
        // all tells nothing, and counts as lived.
        struct stat lock_status;
        newest_ended_soon_ =
            lock >= 0 && fstat(lock, &lock_status) == 0 && lock_status.st_size == 0;
      } else {
        const std::string aside = session_name + std::string(kBrokenSuffix);
        renameat(folder_fd, session_name.c_str(), folder_fd, aside.c_str());
        std::fprintf(stderr,
                     "tavern-browser: the kept session %s/%s cannot be read; set aside as %s\n",
                     path_.c_str(), session_name.c_str(), aside.c_str());
      }
    }
    for (const std::string& temporary : run.temporaries) {
      unlinkat(folder_fd, temporary.c_str(), 0);
    }
    if (lock >= 0) {
      unlinkat(folder_fd, lock_name.c_str(), 0);
      close(lock);
    }
  }
  close(folder_fd);
  return sessions;
}

}  // namespace tavern
