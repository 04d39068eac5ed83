/*
 * Tests the program's start-up and shutdown through the ProgramTest fixture. Each test may write
 * config.ini bytes or set failure switches on platform_, then calls Start() and inspects the tab
 * strip, the page boxes, the platform's ordered log and its message boxes. Tests that end the run
 * set platform_.on_message_loop to a handler that closes the window, and read the exit code
 * through ExitCodeOf. Two parameterised suites pin how the home page is chosen: from the run
 * directory's config.ini, and from the user's own file when that directory is read-only.
 */
#include <gtest/gtest.h>

#include "core/case_name.h"

#include <algorithm>
#include <filesystem>

#include "browsing/fatal_error.h"
#include "browsing/product.h"
#include "core/program_fixture.h"
#include "text/encoding.h"

namespace tavern {
namespace {

using StartUpTest = ProgramTest;

// Config text is written here in UTF-8 and stored as GB18030 bytes. The Utf8File case below shows
// the reader also accepts plain UTF-8.
std::string Gbk(const std::string& utf8) { return *Utf8ToGb18030(utf8); }

// The position of the first log entry that contains `text`.
std::ptrdiff_t LogPosition(const std::vector<std::string>& log, const std::string& text) {
  const auto found = std::find_if(log.begin(), log.end(), [&](const std::string& entry) {
    return entry.find(text) != std::string::npos;
  });
  return found == log.end() ? -1 : found - log.begin();
}

TEST_F(StartUpTest, OpensTheHomePageInTabOneWithTheBlankTabHidden) {
  WriteConfig(Gbk("[主页]\r\nhomepage=http://127.0.0.1:8080/\r\n"));
  Start();
  // There is one page box, the home page in tab 1. Tab 0 is the form's blank tab, hidden while a
  // page is open.
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(tabs().TabCount(), 2);
  EXPECT_EQ(tabs().CurrentTab(), 1);
  EXPECT_TRUE(tabs().tab(0).hidden);
  EXPECT_EQ(tabs().tab(0).caption, "空白");
  EXPECT_EQ(PageOfTab(1).opens, std::vector<std::string>{"http://127.0.0.1:8080/"});
  EXPECT_EQ(tabs().tab(1).caption, "http://127.0.0.1:808");
  EXPECT_EQ(home_page(), "http://127.0.0.1:8080/");
  // The box in front is tab 1's box, so the strip and the screen agree.
  EXPECT_EQ(platform_.FrontPage(main_window()), boxes().at(1));
}

TEST_F(StartUpTest, TheHomePagesLoadStartsBeforeTheWindowIsBuiltAndItsTabTakesIt) {
  WriteConfig(Gbk("[主页]\r\nhomepage=http://127.0.0.1:8080/\r\n"));
  Start();
  const auto& log = platform_.log;
  // The early load of the home page must come first, then the main window's load, then the tab's
  // open of the same address.
  const std::ptrdiff_t early = LogPosition(log, "early http://127.0.0.1:8080/");
  ASSERT_GE(early, 0);
  EXPECT_LT(early, LogPosition(log, "load window main"));
  EXPECT_LT(LogPosition(log, "load window main"), LogPosition(log, " open http://127.0.0.1:8080/"));
  // There is exactly one early entry, so the address is requested early only once and the tab does
  // not start a second load.
  EXPECT_EQ(std::count_if(log.begin(), log.end(),
                          [](const std::string& entry) { return entry.starts_with("early "); }),
            1);
}

TEST_F(StartUpTest, CreatedRunsBeforeTheFirstLayout) {
  Start();
  const auto& log = platform_.log;
  // The first page open stands for the window's created handler having run. It must come before
  // the template's first width entry, which is the first layout.
  const std::ptrdiff_t first_open = LogPosition(log, " open ");
  // The template is the third component of the main window.
  const std::ptrdiff_t template_width = LogPosition(log, "1:3 width");
  ASSERT_GE(first_open, 0);
  ASSERT_GE(template_width, 0);
  EXPECT_LT(first_open, template_width);
  // Only the main window is created at start-up.
  EXPECT_EQ(platform_.created_windows, std::vector<std::string>{"main"});
}

TEST_F(StartUpTest, ClosingTheMainWindowWithPagesOpenEndsWithCodeZero) {
  Start();
  OpenTyped("http://127.0.0.1/a");
  OpenTyped("http://127.0.0.1/b");
  // This hook runs once Finish() reaches the message loop. It closes the window as a user would,
  // with two typed pages still open.
  platform_.on_message_loop = [this] { platform_.CloseByUser(main_window()); };
  EXPECT_EQ(ExitCodeOf([this] { program_.Finish(); }), 0);
  EXPECT_TRUE(platform_.exit_routines_ran);
  EXPECT_TRUE(home_page().empty()) << "the exit routine released the shared state";
  EXPECT_TRUE(boxes().empty());
}

TEST_F(StartUpTest, EscapeClosesTheWindowWithoutAQuestion) {
  Start();
  // Escape alone must end the run with code 0, and no confirming message box may appear.
  platform_.on_message_loop = [this] { platform_.PressEscape(main_window()); };
  EXPECT_EQ(ExitCodeOf([this] { program_.Finish(); }), 0);
  EXPECT_TRUE(platform_.message_boxes.empty());
}

TEST_F(StartUpTest, AMainWindowThatCannotLoadIsAFatalError) {
  // Every window load fails, so Start() itself ends the run.
  platform_.fail_window_loads = true;
  EXPECT_EQ(ExitCodeOf([this] { Start(); }), kFatalExitCode);
  ASSERT_EQ(platform_.message_boxes.size(), 1u);
  const MessageBoxRequest& box = platform_.message_boxes[0];
  // With no error code, the text has no code line, unlike the FatalErrorText cases below.
  EXPECT_EQ(box.text, "运行时出错!\r\n\r\n错误信息：载入启动窗口失败\r\n");
  EXPECT_EQ(box.caption, "错误");
  EXPECT_EQ(box.icon, MessageIcon::kError);
  // A fatal exit skips the exit routines that a normal close runs.
  EXPECT_FALSE(platform_.exit_routines_ran);
}

TEST(FatalErrorTextTest, HasTheCodeLineOnlyWhenThereIsACode) {
  // The code gets its own line between the header and the message, with a blank CRLF line between
  // the blocks.
  EXPECT_EQ(FatalErrorText(1, kIndexAboveCountMessage),
            "运行时出错!\r\n\r\n错误代码：1\r\n\r\n错误信息：数组成员引用下标超出定义范围\r\n");
  EXPECT_EQ(FatalErrorText(4, kIndexBelowOneMessage),
            "运行时出错!\r\n\r\n错误代码：4\r\n\r\n错误信息：数组成员引用下标必须大于等于1\r\n");
  EXPECT_EQ(FatalErrorText(5, kKindMismatchMessage),
            "运行时出错!\r\n\r\n错误代码：5\r\n\r\n错误信息：数据或数组类型不匹配\r\n");
}

TEST_F(StartUpTest, AFailedFirstPageLeavesTheBlankTabAndRunsOn) {
  // Only the first page copy fails. The home page never opens, so the blank tab stays the only tab
  // and stays shown, and exactly one error box is raised.
  platform_.fail_copies = 1;
  Start();
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(tabs().TabCount(), 1);
  EXPECT_FALSE(tabs().tab(0).hidden);
  ASSERT_EQ(platform_.message_boxes.size(), 1u);
  EXPECT_EQ(platform_.message_boxes[0].text, "创建浏览器失败！");
  // The run goes on after the failure, and a normal close still ends with code 0.
  platform_.on_message_loop = [this] { platform_.CloseByUser(main_window()); };
  EXPECT_EQ(ExitCodeOf([this] { program_.Finish(); }), 0);
}

struct ConfigCase {
  const char* name;
  std::optional<std::string> file;  // bytes of config.ini; nullopt: no file
  std::string home_page;
};

class HomePageConfigTest : public ProgramTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(HomePageConfigTest, GivesTheHomePage) {
  const ConfigCase& c = GetParam();
  // With no file written, the default home page is expected.
  if (c.file) WriteConfig(*c.file);
  Start();
  EXPECT_EQ(home_page(), c.home_page);
  ASSERT_EQ(boxes().size(), 1);
  // Tab 1 opens whichever page was chosen, the default included.
  EXPECT_EQ(PageOfTab(1).opens, std::vector<std::string>{c.home_page});
}

const std::string kDefault(kDefaultHomePage);

// The cases pin the reader's rules. A missing file, section or key gives the default, as does an
// empty value or one of only ASCII or full-width (U+3000) spaces. Full-width spaces around a real
// address are kept, while ASCII spaces around key and value are dropped. Quotes are stripped, the
// key matches in any letter case, and a quoted tab is not blank. Garbled bytes give the default.
INSTANTIATE_TEST_SUITE_P(
    Cases, HomePageConfigTest,
    ::testing::Values(
        ConfigCase{"NoFile", std::nullopt, kDefault},
        ConfigCase{"NoSection", Gbk("[其他]\r\nhomepage=http://x/\r\n"), kDefault},
        ConfigCase{"NoKey", Gbk("[主页]\r\nstart=http://x/\r\n"), kDefault},
        ConfigCase{"EmptyValue", Gbk("[主页]\r\nhomepage=\r\n"), kDefault},
        ConfigCase{"OnlySpaces", Gbk("[主页]\r\nhomepage=    \r\n"), kDefault},
        ConfigCase{"OnlyFullWidthSpaces", Gbk("[主页]\r\nhomepage=\u3000\u3000\r\n"), kDefault},
        ConfigCase{"MixedSpaces", Gbk("[主页]\r\nhomepage= \u3000 \u3000\r\n"), kDefault},
        ConfigCase{"FullWidthSpacesAroundAreKept",
                   Gbk("[主页]\r\nhomepage=\u3000http://x/\u3000\r\n"), "\u3000http://x/\u3000"},
        ConfigCase{"GbkFile", Gbk("[主页]\r\nhomepage=http://x/论坛\r\n"), "http://x/论坛"},
        ConfigCase{"Utf8File", "[主页]\nhomepage=http://x/论坛\n", "http://x/论坛"},
        ConfigCase{"Quoted", Gbk("[主页]\r\nhomepage=\"http://x/\"\r\n"), "http://x/"},
        ConfigCase{"MixedCaseKey", Gbk("[主页]\r\nHomePage = http://x/ \r\n"), "http://x/"},
        ConfigCase{"TabIsNoSpace", Gbk("[主页]\r\nhomepage=\"\t\"\r\n"), "\t"},
        ConfigCase{"Garbage", std::string("\x00\xFF\xFE[\x01\x02=\x80", 9), kDefault}),
    CaseName());

// The user's own config.ini beside the run directory's: it counts only where
// the program may not write the run directory's.
struct UserConfigCase {
  const char* name;
  // When false, the run directory is added to the fake's read-only folders. That is the only case
  // in which the user's file is read.
  bool run_directory_writable;
  std::optional<std::string> config;       // the run directory's; nullopt: none
  std::optional<std::string> user_config;  // the user's; nullopt: none
  std::string home_page;
};

class UserConfigTest : public ProgramTest, public ::testing::WithParamInterface<UserConfigCase> {};

TEST_P(UserConfigTest, GivesTheHomePage) {
  const UserConfigCase& c = GetParam();
  if (!c.run_directory_writable) platform_.read_only_folders.insert(run_directory());
  if (c.config) WriteConfig(*c.config);
  if (c.user_config) WriteUserConfig(*c.user_config);
  Start();
  EXPECT_EQ(home_page(), c.home_page);
  EXPECT_EQ(ReadUserConfig(), c.user_config) << "the user's file is only read";
}

const std::string kRunPage = "http://127.0.0.1/run";
const std::string kOwnPage = "http://127.0.0.1/own";
const std::string kRunConfig = Gbk("[主页]\r\nhomepage=" + kRunPage + "\r\n");
// The user's file is plain UTF-8 and the run directory's is GB18030, so both encodings are
// exercised.
const std::string kOwnConfig = "[主页]\r\nhomepage=" + kOwnPage + "\r\n";

// When the user's file counts, an empty or blank value in it gives the default rather than the run
// directory's page. A missing user file, a missing key or garbled bytes fall back to the run
// directory's page, or to the default when there is no run-directory file.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserConfigTest,
    ::testing::Values(
        UserConfigCase{"WritableRunDirectoryIgnoresTheUsersFile", true, kRunConfig, kOwnConfig,
                       kRunPage},
        UserConfigCase{"WritableRunDirectoryWithoutConfigIgnoresIt", true, std::nullopt, kOwnConfig,
                       kDefault},
        UserConfigCase{"TheUsersPageWins", false, kRunConfig, kOwnConfig, kOwnPage},
        UserConfigCase{"TheUsersEmptyValueChoosesTheDefault", false, kRunConfig,
                       "[主页]\r\nhomepage=\r\n", kDefault},
        UserConfigCase{"TheUsersBlankValueChoosesTheDefault", false, kRunConfig,
                       "[主页]\r\nhomepage= \u3000 \r\n", kDefault},
        UserConfigCase{"NoUsersFileGivesTheRunDirectorysPage", false, kRunConfig, std::nullopt,
                       kRunPage},
        UserConfigCase{"AUsersFileWithoutTheKeyGivesTheRunDirectorysPage", false, kRunConfig,
                       "[主页]\r\nstart=http://127.0.0.1/other\r\n", kRunPage},
        UserConfigCase{"AGarbledUsersFileGivesTheRunDirectorysPage", false, kRunConfig,
                       std::string("\x00\xFF\xFE[\x01\x02=\x80", 9), kRunPage},
        UserConfigCase{"AGarbledUsersFileAndNoConfigGiveTheDefault", false, std::nullopt,
                       std::string("\x00\xFF\xFE[\x01\x02=\x80", 9), kDefault},
        UserConfigCase{"TheUsersPageWithoutConfig", false, std::nullopt, kOwnConfig, kOwnPage}),
    CaseName());

TEST_F(StartUpTest, AUsersFileThatCannotBeReadGivesTheRunDirectorysPage) {
  platform_.read_only_folders.insert(run_directory());
  WriteConfig(kRunConfig);
  // A directory stands at the user's config path, so reading it as a file fails and the run
  // directory's page is used.
  std::filesystem::create_directories(user_config_path());
  Start();
  EXPECT_EQ(home_page(), kRunPage);
}

TEST_F(StartUpTest, AVeryLongHomePageIsCutTo10239Bytes) {
  WriteConfig("[主页]\r\nhomepage=http://x/" + std::string(20000, 'a') + "\r\n");
  Start();
  EXPECT_EQ(home_page().size(), 10239u);
  EXPECT_EQ(home_page().substr(0, 9), "http://x/");
}

}  // namespace
}  // namespace tavern
