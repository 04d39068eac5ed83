#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/start_up.h"
#include "browsing/main_window_definition.h"
#include "fake/fake_platform.h"

namespace tavern {

// A run of the program on the fake platform, in a run directory of its own.
class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest();
  ~ProgramTest() override;

  // Writes config.ini in the run directory, byte for byte.
  void WriteConfig(const std::string& bytes);
  std::string ReadConfig() const;
  std::string config_path() const { return run_directory_ + "/config.ini"; }
  const std::string& run_directory() const { return run_directory_; }
  // The user's own config.ini, in a settings folder of the test's own.
  std::string user_config_path() const {
    return platform_.user_config_directory + "/tavern-browser/config.ini";
  }
  // Writes the user's own config.ini, byte for byte, with its folders.
  void WriteUserConfig(const std::string& bytes);
  // The user's own config.ini; nullopt when there is no such file.
  std::optional<std::string> ReadUserConfig() const;

  // The folder of the program's kept sessions.
  std::string session_folder() const { return platform_.user_state_directory + "/tavern-browser"; }

  // Starts the program: the main window loads and opens the home page.
  void Start();
  // Starts the program once more on a platform set up as this one, as the
  // user's next start; gives the home page it opens.
  std::string HomePageAtNextStart();
  // Runs `action`, which is to end the process; gives the exit code, or
  // nullopt when it did not end.
  std::optional<int> ExitCodeOf(const std::function<void()>& action);

  int32_t main_window() const { return platform_.main_window(); }
  const BrowserList& boxes() const { return program_.state().BrowserBoxes; }
  const std::string& home_page() const { return program_.state().HomePage; }
  // The web view of page tab k.
  fake::FakeWebView& PageOfTab(int k) { return platform_.Page(boxes().at(k)); }
  TabStrip& tabs() { return platform_.Tabs(); }
  std::vector<std::string> Captions();
  std::string StatusText() { return platform_.StatusBarOf().PartText(kStatusTextPart); }
  std::string AddressText() { return platform_.AddressBox().text(); }

  // Opens a further page as the user does: types the address and presses Enter.
  void OpenTyped(const std::string& address);
  void Select(const std::string& caption) { platform_.SelectMenuItem(main_window(), caption); }
  // Chooses `caption` in the next pop-up menu.
  void ChooseInNextPopup(const std::string& caption);

  fake::FakePlatform platform_;
  Program program_{platform_};

 private:
  std::string run_directory_;
  std::string user_directory_;
};

}  // namespace tavern
