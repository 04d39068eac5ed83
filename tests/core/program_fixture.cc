/*
 * Gives each test a fresh run directory and user home under the system temp folder, points the
 * fake platform at them, and drives one program on that platform as a user would. The destructor
 * removes both trees. The config helpers read and write config.ini byte for byte.
 * HomePageAtNextStart builds a second platform and program on the same folders to see what a later
 * start opens. The input helpers type into the address box or set the platform's pop-up hook
 * before the menu opens.
 */
#include "core/program_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tavern {
namespace {

// mkdtemp overwrites the trailing six X characters in place, so the pattern's own buffer becomes
// the new directory's unique path; a failure throws rather than leaving tests to share a folder.
std::string MakeTemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tavern-core-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

ProgramTest::ProgramTest() : platform_(MakeTemporaryDirectory()) {
  run_directory_ = platform_.RunDirectory();
  user_directory_ = MakeTemporaryDirectory();
  // Left to the program to make, as in a new user's home.
  platform_.user_config_directory = user_directory_ + "/config";
  platform_.user_state_directory = user_directory_ + "/state";
}

ProgramTest::~ProgramTest() {
  std::error_code ignored;
  std::filesystem::remove_all(run_directory_, ignored);
  std::filesystem::remove_all(user_directory_, ignored);
}

void ProgramTest::WriteConfig(const std::string& bytes) {
  std::ofstream(config_path(), std::ios::binary) << bytes;
}

std::string ProgramTest::ReadConfig() const {
  std::ifstream in(config_path(), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void ProgramTest::WriteUserConfig(const std::string& bytes) {
  // The config folder starts out absent (see the constructor), so it and the tavern-browser folder
  // under it are made first or the stream could not open.
  std::filesystem::create_directories(std::filesystem::path(user_config_path()).parent_path());
  std::ofstream(user_config_path(), std::ios::binary) << bytes;
}

std::optional<std::string> ProgramTest::ReadUserConfig() const {
  // Checked first so that an absent file gives nullopt, while an empty file gives an empty string.
  if (!std::filesystem::is_regular_file(user_config_path())) return std::nullopt;
  std::ifstream in(user_config_path(), std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void ProgramTest::Start() { program_.Start(); }

std::string ProgramTest::HomePageAtNextStart() {
  // Only the two user folders and the read-only folder list are carried over; sharing the run
  // directory lets the new program read what the first one wrote.
  fake::FakePlatform next_platform(run_directory_);
  next_platform.user_config_directory = platform_.user_config_directory;
  next_platform.user_state_directory = platform_.user_state_directory;
  next_platform.read_only_folders = platform_.read_only_folders;
  Program next(next_platform);
  next.Start();
  return next.state().HomePage;
}

std::optional<int> ProgramTest::ExitCodeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const fake::ProcessExit& exit) {
    // The fake platform ends the process by throwing ProcessExit; any other exception passes on to
    // the test.
    return exit.code;
  }
  return std::nullopt;
}

std::vector<std::string> ProgramTest::Captions() {
  std::vector<std::string> captions;
  for (int i = 0; i < tabs().TabCount(); ++i) captions.push_back(tabs().tab(i).caption);
  return captions;
}

void ProgramTest::OpenTyped(const std::string& address) {
  // Emptied directly so the typed address replaces the box's text instead of being appended to it.
  platform_.AddressBox().text_.clear();
  platform_.TypeText(main_window(), kAddressBoxName, address);
  platform_.PressEnter(main_window(), kAddressBoxName);
}

void ProgramTest::ChooseInNextPopup(const std::string& caption) {
  const int item = FindMenuItem(MainWindowDefinition(), caption);
  ASSERT_GE(item, 0) << caption;
  // The hook clears itself on first use, so it answers the next pop-up only.
  platform_.on_popup = [this, item](const fake::PopupRecord&) -> std::optional<int> {
    platform_.on_popup = nullptr;
    return item;
  };
}

}  // namespace tavern
