#pragma once

#include <memory>

#include "app/history_on_disk.h"
#include "app/main_window_events.h"
#include "app/session_heard_events.h"
#include "browsing/download_list.h"
#include "browsing/download_notices.h"
#include "browsing/session_keeper.h"
#include "browsing/shared_state.h"
#include "components/window_platform.h"

namespace tavern {

// One run of the program on a platform.
class Program {
 public:
  explicit Program(WindowPlatform& platform);
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Prepares the shared state, registers its exit routine, starts reading
  // the history (written to the end by an exit routine), has the run's
  // downloads told in the main window's status bar and listed, reads the home page and
  // starts its load, starts keeping the session (taking those of runs that
  // ended unplanned, whose session cookies go back to the engine first), and
  // loads the main window, which opens the home page in its first tab and
  // their pages behind it. A main window that cannot be loaded is a fatal
  // error.
  void Start();
  // Runs the message loop until the last window is gone, then ends the
  // process through exit processing with code 0.
  [[noreturn]] void Finish();

  const SharedState& state() const { return state_; }
  SessionKeeper& session() { return session_; }

 private:
  WindowPlatform& platform_;
  SharedState state_;
  SessionKeeper session_;
  MainWindowEvents events_;
  // What the window raises: events_, heard by the session on their way.
  SessionHeardEvents heard_events_;
  DownloadNotices notices_;
  // The run's downloads, heard on their way to notices_.
  DownloadList downloads_;
  // The pages visited, kept in the member's data folder; null without one.
  std::unique_ptr<HistoryOnDisk> history_;
};

// The whole run of the program on `platform`; ends the process.
[[noreturn]] void RunProgram(WindowPlatform& platform);

}  // namespace tavern
