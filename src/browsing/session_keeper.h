#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "browsing/browser_window.h"
#include "components/window_platform.h"
#include "storage/session_folder.h"
#include "storage/session_record.h"

namespace tavern {

// The folder of the program's sessions under the user's state folder.
inline constexpr const char* kSessionFolderName = "tavern-browser";

// Keeps the main window's pages in this run's session file while the
// program runs, so that a run that ends unplanned leaves them for the next
// start; a normal end keeps them apart as the previous pages, which the
// next start offers, and removes the file. A write follows a change after
// kSettleMilliseconds, and never sooner than kLeastMillisecondsBetweenWrites
// after the last one, so a burst of changes (a page that navigates every
// second) costs one write every few seconds, and a page that only runs
// (an animation) costs nothing.
class SessionKeeper {
 public:
  static constexpr int kSettleMilliseconds = 1000;
  static constexpr int kLeastMillisecondsBetweenWrites = 5000;
  // A run that ends unplanned sooner than this after its start (before a
  // write of its session this late), the member having pressed no key and
  // clicked nowhere in it, ended soon.
  static constexpr int kSoonMilliseconds = 60'000;
  // After this many runs in a row that ended soon, their pages are offered
  // as a normal end's are instead of loaded again: they may be what ends it.
  static constexpr int kRunsEndedSoonBeforeOffer = 2;

  // `window` gives the main window while it exists.
  SessionKeeper(WindowPlatform& platform, std::function<BrowserWindow*()> window)
      : platform_(platform), window_(std::move(window)) {}
  ~SessionKeeper();
  SessionKeeper(const SessionKeeper&) = delete;
  SessionKeeper& operator=(const SessionKeeper&) = delete;

  // Opens this run's session in the user's state folder, takes the sessions
  // of runs that ended without a normal end (for TakeEnded; after
  // kRunsEndedSoonBeforeOffer runs in a row that ended soon, they become the
  // previous pages instead), and registers the exit routine that removes
  // this run's session. Where the folder
  // cannot be used, nothing is kept and nothing comes back.
  void Start();
  // The sessions that ended runs left, oldest first; empty afterwards.
  std::vector<SessionRecord> TakeEnded() { return std::move(ended_); }
  // The session cookies of the runs that ended without a normal end,
  // joined, their pages loaded again or offered; they go back to the engine
  // before any page loads.
  const std::string& EndedCookies() const { return ended_cookies_; }
  // The pages the last normal end kept; nullopt when there are none.
  std::optional<SessionRecord> Previous() const {
    return folder_ ? folder_->Previous() : std::nullopt;
  }
  // Something the session holds may have changed (a load, the history, the
  // tabs, the shown tab, typed text): a write is due unless one is already.
  void Changed();
  // Writes the session now if it changed since the last write; the file's
  // own thread does the writing.
  void WriteNow();
  // Waits until the session handed to the file is on disk.
  void Flush();
  // The session as the window holds it now: its pages in tab order (those
  // with an address that may be kept), the shown one and the session cookies.
  SessionRecord Collect(BrowserWindow& window) const;

  // This run's session file; empty when nothing is kept.
  std::string session_path() const { return folder_ ? folder_->session_path() : std::string(); }

 private:
  void End();
  // Marks this run's lock: it lived past its start.
  void MarkLived();

  WindowPlatform& platform_;
  std::function<BrowserWindow*()> window_;
  std::unique_ptr<SessionFolder> folder_;
  std::vector<SessionRecord> ended_;
  std::string ended_cookies_;
  int timer_ = 0;
  int64_t started_ms_ = 0;
  bool marked_lived_ = false;
  // When the last write was made; none yet.
  std::optional<int64_t> last_write_ms_;
  std::string last_written_;
  // False once the keeper is gone, for a timer that outlives it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavern
