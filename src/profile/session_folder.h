#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "profile/session_record.h"

namespace tavern {

// The folder where runs of the program keep their sessions: a file per run
// (run-ID.session) and a lock (run-ID.lock) that the run holds locked
// (flock) for its life, so that a session whose lock is free belongs to a
// run that has ended.
class SessionFolder {
 public:
  // Most sessions of ended runs taken at one start; others wait for the next.
  static constexpr std::size_t kMostEndedSessions = 16;

  // Opens `folder` for this run, making it and its parents (0700) where
  // missing, and takes this run's lock. nullptr when the folder is not the
  // user's own (another owner, a symbolic link, open to others' writes) or
  // nothing can be made there.
  static std::unique_ptr<SessionFolder> Open(const std::string& folder);
  // Removes this run's files and gives up its lock.
  ~SessionFolder();
  SessionFolder(const SessionFolder&) = delete;
  SessionFolder& operator=(const SessionFolder&) = delete;

  // Replaces this run's session file with `bytes`: written beside it,
  // flushed to disk and renamed over it, 0600. False on failure or after Remove.
  bool Write(std::string_view bytes);
  // Removes this run's session file and lock; nothing is written afterwards.
  void Remove();
  // The sessions of runs that have ended (their lock is free), oldest
  // first, with their files removed. A file that is not a regular file of
  // the user's own, open to others' writes, too large or not a session is
  // set aside as run-ID.session.broken, with one line on standard error.
  std::vector<SessionRecord> TakeEnded();

  const std::string& path() const { return path_; }
  // This run's session file.
  std::string session_path() const;

 private:
  SessionFolder(std::string path, std::string id, int lock_fd);

  std::string path_;
  std::string id_;
  int lock_fd_;
};

}  // namespace tavern
