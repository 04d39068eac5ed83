#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/latest_content_writer.h"
#include "storage/session_record.h"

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

  // Replaces this run's session file with `bytes`, on a thread of its own:
  // written beside it, flushed to disk and renamed over it, 0600. Bytes
  // still waiting when newer ones come are never written. False after
  // Remove, or when the write before failed (these bytes are written all
  // the same).
  bool Write(std::string bytes);
  // Waits until the bytes handed to Write are on disk (or failed).
  void Flush();
  // Removes this run's session file and lock once a write under way is
  // done; nothing is written afterwards.
  void Remove();
  // At a normal end: keeps `bytes` (a session, EncodeSession) as the
  // pages the next start offers (previous.session, 0600, replaced
  // atomically), then removes this run's files as Remove does. Empty bytes
  // leave the pages kept before as they are.
  void KeepAsPrevious(const std::string& bytes);
  // The pages the last normal end kept; nullopt when there are none or
  // they cannot be believed (set aside as previous.session.broken, as
  // TakeEnded does). The file stays until the next normal end replaces it.
  std::optional<SessionRecord> Previous() const;
  // The sessions of runs that have ended (their lock is free), oldest
  // first, with their files removed. A file that is not a regular file of
  // the user's own, open to others' writes, too large or not a session is
  // set aside as run-ID.session.broken, with one line on standard error.
  std::vector<SessionRecord> TakeEnded();
  // Whether the newest run TakeEnded took a session of ended before it was
  // marked as lived (MarkLived): a run that ended soon after its start.
  bool newest_ended_soon() const { return newest_ended_soon_; }
  // Marks this run as one that lived past its start (in its lock file).
  void MarkLived();
  // How many runs in a row ended soon after their start, as last stored;
  // 0 when nothing is stored.
  int RunsEndedSoon() const;
  // Stores that count (private, replaced atomically; 0 as no file).
  void StoreRunsEndedSoon(int count);
  // Keeps `bytes` (a session) as the previous pages, as KeepAsPrevious does,
  // while this run goes on.
  void WritePrevious(const std::string& bytes);

  const std::string& path() const { return path_; }
  // This run's session file.
  std::string session_path() const;

 private:
  SessionFolder(std::string path, std::string id, int lock_fd);

  std::string path_;
  std::string id_;
  int lock_fd_;
  bool newest_ended_soon_ = false;
  LatestContentWriter writer_;
};

}  // namespace tavern
