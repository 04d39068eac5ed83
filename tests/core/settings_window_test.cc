/*
 * Drives the home-page settings window on the fake platform and checks what each way of closing it
 * writes to config.ini or the user's own file, and which home page the next start reads. SetUp
 * writes kConfig and starts the program before every test. OpenSettings then hooks on_modal, opens
 * the window from the menu, and runs the test's action while the window is up. Parameterized
 * suites cover a read-only run directory and the three ways of cancelling.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "browsing/product.h"
#include "core/case_name.h"
#include "core/program_fixture.h"
#include "settings/settings_window_definition.h"
#include "text/encoding.h"

namespace tavern {
namespace {

// Starting contents; the cancel and failure tests expect config.ini to still equal this exact
// string.
constexpr const char* kConfig = "[主页]\r\nhomepage=http://127.0.0.1/start\r\n";

// A new config.ini is written in GBK, as existing installations read it.
std::string Gbk(const std::string& utf8) { return *Utf8ToGb18030(utf8); }

class SettingsWindowTest : public ProgramTest {
 protected:
  // WriteConfig must come before Start so the program reads the start address as its home page,
  // which several tests compare against later.
  void SetUp() override {
    WriteConfig(kConfig);
    Start();
  }
  // Opens the settings window and acts in it while it is open.
  void OpenSettings(std::function<void(int32_t)> act) {
    // Set before Select because the platform calls on_modal while the window is shown; the edit
    // text and the main window's state are read before act, so they show the window as it opened
    // rather than after typing.
    platform_.on_modal = [this, act](int32_t window) {
      opened_with_ = platform_.Edit(window, kHomePageEditName).text();
      main_enabled_meanwhile_ = platform_.WindowEnabled(main_window());
      act(window);
    };
    Select("首页设置(&G)");
    // An action that leaves the window open fails here.
    EXPECT_EQ(platform_.modal_windows_left_open, 0) << "the window closed itself";
  }
  // Stays "unset" if the hook never ran, so it cannot be mistaken for an empty edit box.
  std::string opened_with_ = "unset";
  bool main_enabled_meanwhile_ = true;
};

// The running program keeps its start address while the next start reads the saved one, and no
// user file is made because the run directory is writable.
TEST_F(SettingsWindowTest, OkStoresTheTypedAddressForTheNextStart) {
  OpenSettings([this](int32_t window) {
    platform_.TypeText(window, kHomePageEditName, "http://127.0.0.1/new");
    platform_.ClickButton(window, kOkButtonName);
  });
  EXPECT_EQ(ReadConfig(), "[主页]\r\nhomepage=http://127.0.0.1/new\r\n");
  ASSERT_EQ(platform_.modal_windows.size(), 1u);
  EXPECT_EQ(home_page(), "http://127.0.0.1/start") << "the running program keeps its home page";
  EXPECT_EQ(HomePageAtNextStart(), "http://127.0.0.1/new");
  EXPECT_EQ(ReadUserConfig(), std::nullopt);
}

TEST_F(SettingsWindowTest, EnterSavesAndClosesAsOkDoes) {
  OpenSettings([this](int32_t window) {
    platform_.TypeText(window, kHomePageEditName, "http://127.0.0.1/entered");
    platform_.PressEnter(window, kHomePageEditName);
  });
  EXPECT_EQ(ReadConfig(), "[主页]\r\nhomepage=http://127.0.0.1/entered\r\n");
}

// The box opens empty, so OK alone writes an empty value, and a start reading that value takes
// kDefaultHomePage.
TEST_F(SettingsWindowTest, OkOnAnEmptyBoxWritesAnEmptyValueAndTheNextStartTakesTheDefault) {
  OpenSettings([this](int32_t window) { platform_.ClickButton(window, kOkButtonName); });
  EXPECT_EQ(ReadConfig(), "[主页]\r\nhomepage=\r\n");
  EXPECT_EQ(HomePageAtNextStart(), kDefaultHomePage);
}

// With config.ini writable, an existing user file is not changed and the next start reads
// config.ini's value.
TEST_F(SettingsWindowTest, BesideAWritableRunDirectoryTheUsersOwnFileIsLeftAlone) {
  const std::string own = "[主页]\r\nhomepage=http://127.0.0.1/own\r\n";
  WriteUserConfig(own);
  OpenSettings([this](int32_t window) {
    platform_.TypeText(window, kHomePageEditName, "http://127.0.0.1/new");
    platform_.ClickButton(window, kOkButtonName);
  });
  EXPECT_EQ(ReadConfig(), "[主页]\r\nhomepage=http://127.0.0.1/new\r\n");
  EXPECT_EQ(ReadUserConfig(), own);
  EXPECT_EQ(HomePageAtNextStart(), "http://127.0.0.1/new");
}

// Where the program may not write config.ini (a package's, which belongs to
// root), "确定" stores the address in the user's own file, and it holds from
// the next start.
struct UserFileCase {
  const char* name;
  std::string typed;
  // nullopt means no user file yet, so saving must create it together with its folders.
  std::optional<std::string> user_file_before;
  // GBK when the program makes the file; an existing file keeps its comment line and LF line ends.
  std::string user_file_after;
  std::string next_home_page;
};

class SettingsUserFileTest : public SettingsWindowTest,
                             public ::testing::WithParamInterface<UserFileCase> {};

TEST_P(SettingsUserFileTest, OkWritesTheUsersOwnFileForTheNextStart) {
  const UserFileCase& c = GetParam();
  // Marked read-only only after SetUp has written config.ini, so the save must go to the user
  // file.
  platform_.read_only_folders.insert(run_directory());
  if (c.user_file_before) WriteUserConfig(*c.user_file_before);
  OpenSettings([&](int32_t window) {
    platform_.TypeText(window, kHomePageEditName, c.typed);
    platform_.ClickButton(window, kOkButtonName);
  });
  EXPECT_TRUE(platform_.message_boxes.empty());
  EXPECT_EQ(ReadConfig(), kConfig);
  EXPECT_EQ(ReadUserConfig(), c.user_file_after);
  EXPECT_EQ(HomePageAtNextStart(), c.next_home_page);
}

// The second case shows that an empty saved value in the user file still wins over config.ini's
// address, giving kDefaultHomePage at the next start.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsUserFileTest,
    ::testing::Values(
        UserFileCase{"MadeWithItsFolders", "http://127.0.0.1/own", std::nullopt,
                     Gbk("[主页]\r\nhomepage=http://127.0.0.1/own\r\n"), "http://127.0.0.1/own"},
        UserFileCase{"EmptyChoosesTheDefaultOverTheRunDirectorysPage", "", std::nullopt,
                     Gbk("[主页]\r\nhomepage=\r\n"), std::string(kDefaultHomePage)},
        UserFileCase{"AnEarlierChoiceIsReplacedAndTheRestKept", "http://127.0.0.1/again",
                     "; mine\n[主页]\nhomepage=http://127.0.0.1/before\n",
                     "; mine\n[主页]\nhomepage=http://127.0.0.1/again\n",
                     "http://127.0.0.1/again"}),
    CaseName());

TEST_F(SettingsWindowTest, TheUsersFolderIsTheirsAlone) {
  platform_.read_only_folders.insert(run_directory());
  OpenSettings([this](int32_t window) {
    platform_.TypeText(window, kHomePageEditName, "http://127.0.0.1/own");
    platform_.ClickButton(window, kOkButtonName);
  });
  // Both the settings folder and its parent must have mode 0700; masking with 0777 drops the
  // file-type bits so only permissions are compared.
  for (const std::string& folder :
       {platform_.user_config_directory, platform_.user_config_directory + "/tavern-browser"}) {
    struct stat status {};
    ASSERT_EQ(stat(folder.c_str(), &status), 0) << folder;
    EXPECT_EQ(status.st_mode & 0777, 0700u) << folder;
  }
}

struct CloseCase {
  const char* name;
  // Takes the platform as a parameter because the instantiation's lambdas have no fixture to
  // capture.
  std::function<void(fake::FakePlatform&, int32_t)> close;
};

class SettingsCloseTest : public SettingsWindowTest,
                          public ::testing::WithParamInterface<CloseCase> {};

TEST_P(SettingsCloseTest, WritesNothing) {
  OpenSettings([this](int32_t window) {
    // Text is typed first so that a close which saved anything would change config.ini.
    platform_.TypeText(window, kHomePageEditName, "http://127.0.0.1/discarded");
    GetParam().close(platform_, window);
  });
  EXPECT_EQ(platform_.modal_windows_left_open, 0);
  EXPECT_EQ(ReadConfig(), kConfig);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsCloseTest,
    ::testing::Values(CloseCase{"Cancel",
                                [](auto& p, int32_t w) { p.ClickButton(w, kCancelButtonName); }},
                      CloseCase{"Escape", [](auto& p, int32_t w) { p.PressEscape(w); }},
                      CloseCase{"CloseBox", [](auto& p, int32_t w) { p.CloseByUser(w); }}),
    CaseName());

TEST_F(SettingsWindowTest, OpensEmptyEveryTimeAndDisablesTheMainWindowMeanwhile) {
  OpenSettings([this](int32_t window) {
    platform_.TypeText(window, kHomePageEditName, "left over?");
    platform_.ClickButton(window, kCancelButtonName);
  });
  EXPECT_EQ(opened_with_, "") << "empty although config.ini holds an address";
  // main_enabled_meanwhile_ was read inside the hook, so false means the main window was disabled
  // while the settings window was up.
  EXPECT_FALSE(main_enabled_meanwhile_);
  EXPECT_TRUE(platform_.WindowEnabled(main_window()));
  // Reset so the second check proves the hook ran again instead of reading the first value.
  opened_with_ = "unset";
  OpenSettings([this](int32_t window) { platform_.ClickButton(window, kCancelButtonName); });
  EXPECT_EQ(opened_with_, "");
}

TEST_F(SettingsWindowTest, PageEventsGoOnWhileItIsOpen) {
  OpenSettings([this](int32_t window) {
    // The page in tab 1 raises a title change while the modal window is still open; the tab
    // caption must pick it up, followed by four trailing spaces.
    platform_.RaiseTitle(boxes().at(1), "Loaded meanwhile");
    platform_.ClickButton(window, kCancelButtonName);
  });
  EXPECT_EQ(tabs().tab(1).caption, "Loaded meanwhile    ");
}

// A folder where config.ini should be cannot be written as a file, so the address goes to the user
// file in GBK and the folder is left in place.
TEST_F(SettingsWindowTest, AFolderInPlaceOfConfigIniSendsTheAddressToTheUsersFile) {
  std::filesystem::remove(config_path());
  std::filesystem::create_directory(config_path());
  OpenSettings([this](int32_t window) {
    platform_.TypeText(window, kHomePageEditName, "http://127.0.0.1/own");
    platform_.ClickButton(window, kOkButtonName);
  });
  EXPECT_TRUE(std::filesystem::is_directory(config_path()));
  EXPECT_EQ(ReadUserConfig(), Gbk("[主页]\r\nhomepage=http://127.0.0.1/own\r\n"));
  EXPECT_EQ(HomePageAtNextStart(), "http://127.0.0.1/own");
}

TEST_F(SettingsWindowTest, AFailedWriteClosesSilentlyAndKeepsTheOldValue) {
  // Neither config.ini may be written: a file stands where the user's
  // settings folder would go.
  platform_.read_only_folders.insert(run_directory());
  std::filesystem::create_directories(platform_.user_config_directory);
  // Its parent is made first so this plain file, named like the settings folder, can be written
  // and then blocks that folder's creation.
  std::ofstream(platform_.user_config_directory + "/tavern-browser") << "in the way";
  OpenSettings([this](int32_t window) {
    platform_.TypeText(window, kHomePageEditName, "http://127.0.0.1/lost");
    platform_.ClickButton(window, kOkButtonName);
  });
  // The failed save shows no message box, and the next start still reads the start address.
  EXPECT_TRUE(platform_.message_boxes.empty());
  EXPECT_EQ(ReadConfig(), kConfig);
  EXPECT_EQ(HomePageAtNextStart(), "http://127.0.0.1/start");
}

}  // namespace
}  // namespace tavern
