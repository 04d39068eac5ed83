// What a start brings back from runs that ended unplanned: their pages
// behind the home page, in order, each with its history, the shown one
// shown again; sessions of runs still going stay theirs, broken files are
// set aside.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "browsing/session_keeper.h"
#include "browsing/session_restore.h"
#include "core/case_name.h"
#include "core/program_fixture.h"
#include "storage/session_record.h"

namespace tavern {
namespace {

constexpr const char* kHome = "http://127.0.0.1/home";

// Each test leaves files in an owner-only session folder before Start, so they look like those of
// earlier runs.
class SessionRestore : public ProgramTest {
 protected:
  void SetUp() override {
    WriteConfig("[主页]\r\nhomepage=http://127.0.0.1/home\r\n");
    std::filesystem::create_directories(session_folder());
    std::filesystem::permissions(session_folder(), std::filesystem::perms::owner_all);
  }

  // Leaves `bytes` as the session file of an ended run named `run`.
  std::string LeaveSession(const std::string& run, const std::string& bytes, mode_t mode = 0600) {
    // Named like a run's own file; the mode is set after writing so a test can leave a file that
    // others may write.
    const std::string path = session_folder() + "/run-" + run + ".session";
    std::ofstream(path, std::ios::binary) << bytes;
    chmod(path.c_str(), mode);
    return path;
  }
  std::string LeaveSession(const std::string& run, const SessionRecord& record) {
    return LeaveSession(run, EncodeSession(record));
  }

  std::vector<std::string> TabAddresses() {
    std::vector<std::string> addresses;
    // Each entry is the address of tab k's fake web view, counting tabs from 1.
    for (int k = 1; k <= boxes().size(); ++k) addresses.push_back(PageOfTab(k).current_url);
    return addresses;
  }
  std::string Notice() { return platform_.StatusBarOf().Notice(); }
};

const SessionRecord kThreePages{{{"http://127.0.0.1/a", "history of a"},
                                 {"https://127.0.0.2/b", "history of b"},
                                 {"file:///home/member/c.html", "history of c"}},
                                /*shown=*/1,
                                ""};

// Home takes tab 1, so the record's pages fill tabs 2 to 4, and shown page 1, which is b, becomes
// tab 3.
TEST_F(SessionRestore, BringsThePagesBackBehindTheHomePageWithTheirHistory) {
  const std::string path = LeaveSession("ended", kThreePages);
  Start();

  EXPECT_EQ(TabAddresses(),
            (std::vector<std::string>{kHome, "http://127.0.0.1/a", "https://127.0.0.2/b",
                                      "file:///home/member/c.html"}));
  EXPECT_EQ(PageOfTab(1).restored_from, "");
  EXPECT_EQ(PageOfTab(2).restored_from, "history of a");
  EXPECT_EQ(PageOfTab(3).restored_from, "history of b");
  EXPECT_EQ(PageOfTab(4).restored_from, "history of c");
  // The page that was shown is shown again, and alone asks for anything.
  EXPECT_EQ(tabs().CurrentTab(), 3);
  EXPECT_TRUE(PageOfTab(2).asleep);
  EXPECT_FALSE(PageOfTab(3).asleep);
  EXPECT_TRUE(PageOfTab(4).asleep);
  EXPECT_EQ(platform_.FrontPage(main_window()), boxes().at(3));
  EXPECT_EQ(Notice(), "已恢复 3 个页面");
  EXPECT_TRUE(platform_.message_boxes.empty());
  // The ended run's file is removed once its pages are back.
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SessionRestore, KeepsTheBroughtBackPagesAtOnce) {
  LeaveSession("ended", kThreePages);
  Start();
  program_.session().Flush();
  std::ifstream in(program_.session().session_path(), std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  const std::optional<SessionRecord> kept = DecodeSession(bytes);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->pages.size(), 4u);
  // The new run's own file already holds all four tabs, and b is at index 2 counting home as 0.
  EXPECT_EQ(kept->shown, 2);
}

TEST_F(SessionRestore, AFirstPageStillAtTheHomePageIsNotOpenedTwice) {
  // The record's first page is at the home address and its shown index 0 falls on it, so only a is
  // added and tab 1 stays current.
  LeaveSession("ended", SessionRecord{{{kHome, "history of home"}, {"http://127.0.0.1/a", ""}},
                                      /*shown=*/0,
                                      ""});
  Start();
  EXPECT_EQ(TabAddresses(), (std::vector<std::string>{kHome, "http://127.0.0.1/a"}));
  EXPECT_EQ(tabs().CurrentTab(), 1);
  EXPECT_EQ(Notice(), "已恢复 1 个页面");
}

TEST_F(SessionRestore, AFirstPageAtTheHomePageWithTypedTextComesBackBehindIt) {
  LeaveSession("ended",
               SessionRecord{{{kHome, "history of home, typed: half a post"}}, /*shown=*/0, ""});
  Start();
  EXPECT_EQ(TabAddresses(), (std::vector<std::string>{kHome, kHome}));
  EXPECT_EQ(PageOfTab(2).restored_from, "history of home, typed: half a post");
  EXPECT_EQ(tabs().CurrentTab(), 2);
  EXPECT_EQ(Notice(), "已恢复 1 个页面");
}

TEST_F(SessionRestore, WithNoShownPageAmongThemTheHomePageStaysShown) {
  // The page comes back, but with shown -1 the home tab stays in front.
  LeaveSession("ended", SessionRecord{{{"http://127.0.0.1/a", ""}}, /*shown=*/-1, ""});
  Start();
  EXPECT_EQ(tabs().CurrentTab(), 1);
  EXPECT_EQ(platform_.FrontPage(main_window()), boxes().at(1));
}

// The order follows each file's last write time, not its name: "newer" sorts before "older" by
// name, yet the older file's page comes first. The newer file has no shown page, so the older
// one's, at tab 2, is shown.
TEST_F(SessionRestore, SessionsOfSeveralEndedRunsComeBackOldestFirst) {
  const std::string older =
      LeaveSession("older", SessionRecord{{{"http://127.0.0.1/old", ""}}, 0, ""});
  LeaveSession("newer", SessionRecord{{{"http://127.0.0.1/new", ""}}, -1, ""});
  // The older file was last written a minute before the newer one.
  const auto now = std::filesystem::last_write_time(older);
  std::filesystem::last_write_time(older, now - std::chrono::minutes(1));
  Start();
  EXPECT_EQ(TabAddresses(),
            (std::vector<std::string>{kHome, "http://127.0.0.1/old", "http://127.0.0.1/new"}));
  EXPECT_EQ(tabs().CurrentTab(), 2);
  EXPECT_EQ(Notice(), "已恢复 2 个页面");
}

TEST_F(SessionRestore, TheEndedRunsSessionCookiesGoBackBeforeAnyPageLoads) {
  SessionRecord older{{{"http://127.0.0.1/old", ""}}, 0, "cookies of the older run;"};
  SessionRecord newer{{{"http://127.0.0.1/new", ""}}, 0, "cookies of the newer run;"};
  const std::string older_path = LeaveSession("older", older);
  LeaveSession("newer", newer);
  const auto now = std::filesystem::last_write_time(older_path);
  std::filesystem::last_write_time(older_path, now - std::chrono::minutes(1));
  // This holds the platform's cookie put-back unfinished; until FinishPuttingBackCookies, the log
  // holds only the one put-back, with the older run's cookies first.
  platform_.hold_cookies_put_back = true;
  Start();
  EXPECT_EQ(
      platform_.log,
      (std::vector<std::string>{"cookies back cookies of the older run;cookies of the newer run;"}))
      << "no page is asked for, not even the home page, before the cookies are back";
  platform_.FinishPuttingBackCookies();
  EXPECT_EQ(TabAddresses(),
            (std::vector<std::string>{kHome, "http://127.0.0.1/old", "http://127.0.0.1/new"}));
}

TEST_F(SessionRestore, ANormalStartShowsTheHomePageAloneAndSaysNothing) {
  Start();
  EXPECT_EQ(TabAddresses(), (std::vector<std::string>{kHome}));
  EXPECT_EQ(Notice(), "");
}

TEST_F(SessionRestore, TheSessionOfAProgramStillRunningStaysItsOwn) {
  Start();
  OpenTyped("http://127.0.0.1/mine");
  platform_.AdvanceClock(SessionKeeper::kSettleMilliseconds);
  program_.session().Flush();
  const std::string running = program_.session().session_path();
  ASSERT_TRUE(std::filesystem::exists(running));

  // A second program starts beside the first.
  fake::FakePlatform second_platform(run_directory());
  second_platform.user_config_directory = platform_.user_config_directory;
  second_platform.user_state_directory = platform_.user_state_directory;
  Program second(second_platform);
  second.Start();
  EXPECT_EQ(second.state().BrowserBoxes.size(), 1);
  EXPECT_TRUE(std::filesystem::exists(running));
  // Each keeps its own file.
  EXPECT_NE(second.session().session_path(), running);
}

struct BrokenCase {
  std::string name;
  std::string bytes;
  mode_t mode;
};

class BrokenSession : public SessionRestore, public ::testing::WithParamInterface<BrokenCase> {};

// Half of a whole file; any prefix fails to decode.
std::string CutShort() {
  const std::string whole = EncodeSession(kThreePages);
  return whole.substr(0, whole.size() / 2);
}

std::string WithByteChanged() {
  std::string bytes = EncodeSession(kThreePages);
  bytes[bytes.find("127.0.0.2")] = '9';
  return bytes;
}

// A whole file, as the writer makes it, holding a page at `address`.
std::string WithAddress(const std::string& address) {
  return EncodeSession(SessionRecord{{{address, ""}}, 0, ""});
}

// A broken file is renamed with .broken added rather than deleted, and the start goes on to the
// home page alone, with no notice.
TEST_P(BrokenSession, IsSetAsideAndTheStartGoesOn) {
  const std::string path = LeaveSession("broken", GetParam().bytes, GetParam().mode);
  Start();
  EXPECT_EQ(boxes().size(), 1);
  EXPECT_EQ(PageOfTab(1).current_url, kHome);
  EXPECT_EQ(Notice(), "");
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_TRUE(std::filesystem::exists(path + ".broken"));
}

// Mode 0622 lets group and others write, so a sound file is refused on its mode alone.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenSession,
    ::testing::Values(BrokenCase{"Empty", "", 0600}, BrokenCase{"CutShort", CutShort(), 0600},
                      BrokenCase{"Nonsense",
                                 "\x7f"
                                 "ELF\x01\x02 not a session\n",
                                 0600},
                      BrokenCase{"ChangedByte", WithByteChanged(), 0600},
                      BrokenCase{"ScriptAddress", WithAddress("javascript:alert(1)"), 0600},
                      BrokenCase{"DataAddress", WithAddress("data:text/html,x"), 0600},
                      BrokenCase{"OthersMayWriteIt", EncodeSession(kThreePages), 0622}),
    CaseName());

// The link points at a valid session outside the folder; no pages come back, the name no longer
// holds a link, and the target is left where it was.
TEST_F(SessionRestore, ALinkInPlaceOfASessionFileIsSetAside) {
  const std::string target = run_directory() + "/elsewhere.session";
  std::ofstream(target, std::ios::binary) << EncodeSession(kThreePages);
  const std::string link = session_folder() + "/run-linked.session";
  std::filesystem::create_symlink(target, link);
  Start();
  EXPECT_EQ(boxes().size(), 1);
  EXPECT_FALSE(std::filesystem::is_symlink(link));
  EXPECT_TRUE(std::filesystem::exists(target));
}

// A lock file and a half-written temporary file of an ended run are both removed at the start.
TEST_F(SessionRestore, LeftoversOfAnEndedRunsWritesAreRemoved) {
  const std::string lock = session_folder() + "/run-ended.lock";
  const std::string half = session_folder() + "/.run-ended.session.new-12-34";
  std::ofstream(lock) << "";
  std::ofstream(half) << "tavern-browser sess";
  Start();
  EXPECT_FALSE(std::filesystem::exists(lock));
  EXPECT_FALSE(std::filesystem::exists(half));
}

TEST_F(SessionRestore, AFolderOpenToOthersIsClosedAgain) {
  // Opened to everyone before the start; the start sets the folder back to 0700.
  std::filesystem::permissions(session_folder(), std::filesystem::perms::all);
  Start();
  struct stat folder {};
  ASSERT_EQ(stat(session_folder().c_str(), &folder), 0);
  EXPECT_EQ(folder.st_mode & 07777, 0700u);
}

TEST_F(SessionRestore, WhereTheFolderCannotBeUsedNothingIsKeptAndTheStartGoesOn) {
  // The folder is replaced by a link to the run directory; the program then keeps no session at
  // all, shown by the empty path, and still starts with the home page.
  std::filesystem::remove(session_folder());
  std::filesystem::create_symlink(run_directory(), session_folder());
  Start();
  EXPECT_EQ(boxes().size(), 1);
  EXPECT_EQ(program_.session().session_path(), "");
}

}  // namespace
}  // namespace tavern
