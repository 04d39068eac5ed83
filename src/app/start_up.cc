#include "app/start_up.h"

#include <cstdlib>

#include "app/home_page.h"
#include "browsing/fatal_error.h"
#include "browsing/main_window_definition.h"
#include "settings/search_setting.h"
#include "settings/sleep_setting.h"

namespace tavern {

Program::Program(WindowPlatform& platform)
    : platform_(platform),
      session_(platform, [this] { return events_.window(); }),
      events_(platform, state_, session_),
      heard_events_(events_, session_),
      notices_([this]() -> StatusBar* {
        BrowserWindow* window = events_.window();
        return window != nullptr ? &window->status_bar() : nullptr;
      }),
      downloads_(platform, notices_) {}

void Program::Start() {
  state_.BrowserBoxes = BrowserList();
  // Its exit routine first: a normal end keeps the pages before they are released.
  session_.Start();
  platform_.AddExitRoutine([this] { ReleaseSharedState(state_); });
  history_ = HistoryOnDisk::Open(platform_);
  state_.Visited.Attach(history_.get());
  // The visits still waiting are written before the process ends.
  platform_.AddExitRoutine([this] {
    state_.Visited.Attach(nullptr);
    history_.reset();
  });
  platform_.SetDownloadEvents(&downloads_);
  state_.Downloads = &downloads_;
  const std::string state_folder = platform_.UserStateDirectory();
  downloads_.Start(state_folder.empty() ? "" : state_folder + "/" + kSessionFolderName);
  platform_.AddExitRoutine([this] { downloads_.Keep(); });
  state_.HomePage = ReadHomePage(platform_);
  state_.SearchAddress = ReadSearchSetting(platform_);
  state_.SleepMinutes = ReadSleepMinutes(platform_);
  // Before any page: the engine gives pages the kept answers from their start.
  state_.NotifySites.Load(platform_);
  // An unplanned end's logins come back before any page asks for anything.
  platform_.PutBackSessionCookies(session_.EndedCookies(), [this] {
    // The engine takes longest: the home page's load starts before the
    // window is built, and its tab takes it over.
    platform_.StartPageEarly(state_.HomePage);
    if (!platform_.LoadWindow(MainWindowDefinition(), heard_events_)) {
      FatalError(platform_, std::nullopt, kMainWindowLoadFailedMessage);
    }
  });
}

void Program::Finish() {
  platform_.RunMessageLoop();
  platform_.Exit(0);
  std::abort();  // Exit does not return
}

void RunProgram(WindowPlatform& platform) {
  Program program(platform);
  program.Start();
  program.Finish();
}

}  // namespace tavern
