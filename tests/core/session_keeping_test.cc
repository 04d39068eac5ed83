// The session the program keeps while it runs, for a start after a run that
// ended unplanned: which pages, when it is written, and its removal at a
// normal end.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "browsing/fatal_error.h"
#include "browsing/session_keeper.h"
#include "core/case_name.h"
#include "core/program_fixture.h"
#include "storage/session_record.h"

namespace tavern {
namespace {

// The quiet time a change must have before it is written, and the least gap between two writes;
// the tests below advance the fake clock by these.
constexpr int kSettle = SessionKeeper::kSettleMilliseconds;
constexpr int kBetween = SessionKeeper::kLeastMillisecondsBetweenWrites;

// Each test starts with one tab, the home page, loaded; boxes() and PageOfTab count tabs from 1,
// while a kept record counts its pages from 0.
class SessionKeeping : public ProgramTest {
 protected:
  void SetUp() override {
    // Pages never sleep here: the timers are the session's alone.
    WriteConfig("[主页]\r\nhomepage=http://127.0.0.1/home\r\n[内存]\r\nsleep_minutes=0\r\n");
    Start();
    PageOfTab(1).session_state = "history of home";
  }

  // The session file, with every write handed to it done.
  std::string session_path() {
    program_.session().Flush();
    return program_.session().session_path();
  }
  bool SessionWritten() { return std::filesystem::exists(session_path()); }
  // The session file as it reads now.
  SessionRecord Kept() {
    std::ifstream in(session_path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // A file that does not decode fails the test but still gives an empty record, so the caller's
    // own checks go on running.
    const std::optional<SessionRecord> record = DecodeSession(bytes.str());
    EXPECT_TRUE(record) << "the session file does not read";
    return record.value_or(SessionRecord{});
  }
  // The file's identity: each write puts a new file in its place.
  ino_t FileNumber() {
    // stat's result is not checked: a missing file leaves the zeroed status, so the number reads
    // as 0 until the first write.
    struct stat status {};
    stat(session_path().c_str(), &status);
    return status.st_ino;
  }
  // A page the member opened, which has since loaded with `state` as its history.
  void OpenLoaded(const std::string& address, const std::string& state) {
    OpenTyped(address);
    // The new tab is last and tabs count from 1, so the list's size is its number; the history is
    // set before the load is raised so the keeper reads the new state.
    PageOfTab(boxes().size()).session_state = state;
    platform_.RaiseDocumentComplete(boxes().at(boxes().size()), address);
  }
};

// Clicking tab 2 shows a, and a is page 1 in the record because tab k is kept as page k - 1.
TEST_F(SessionKeeping, KeepsEveryPageInTabOrderWithItsHistoryAndTheShownOne) {
  OpenLoaded("http://127.0.0.1/a", "history of a");
  OpenLoaded("https://127.0.0.2/b", "history of b");
  platform_.ClickTab(2);
  platform_.AdvanceClock(kSettle);

  const SessionRecord kept = Kept();
  ASSERT_EQ(kept.pages.size(), 3u);
  EXPECT_EQ(kept.pages[0], (SessionRecord::Page{"http://127.0.0.1/home", "history of home"}));
  EXPECT_EQ(kept.pages[1], (SessionRecord::Page{"http://127.0.0.1/a", "history of a"}));
  EXPECT_EQ(kept.pages[2], (SessionRecord::Page{"https://127.0.0.2/b", "history of b"}));
  EXPECT_EQ(kept.shown, 1);
}

// The data: page is the tab in front when the write happens, so it is both left out and the reason
// no shown page remains.
TEST_F(SessionKeeping, LeavesOutPagesAtAddressesNoMemberCouldGetBack) {
  OpenLoaded("http://127.0.0.1/a", "history of a");
  OpenTyped("data:text/html,<p>made by a script</p>");
  platform_.AdvanceClock(kSettle);

  const SessionRecord kept = Kept();
  ASSERT_EQ(kept.pages.size(), 2u);
  EXPECT_EQ(kept.pages[1].address, "http://127.0.0.1/a");
  // The page shown is not among those kept.
  EXPECT_EQ(kept.shown, -1);
}

// After b's tab closes, the strip's current tab is turned into the record's 0-based index.
TEST_F(SessionKeeping, FollowsClosedTabsAndTheTabShownAfterThem) {
  OpenLoaded("http://127.0.0.1/a", "history of a");
  OpenLoaded("http://127.0.0.1/b", "history of b");
  platform_.AdvanceClock(kSettle);
  Select("关闭当前页");
  platform_.AdvanceClock(kBetween);

  const SessionRecord kept = Kept();
  ASSERT_EQ(kept.pages.size(), 2u);
  EXPECT_EQ(kept.pages[1].address, "http://127.0.0.1/a");
  // The tab the strip made current in the closed one's place.
  EXPECT_EQ(kept.shown, tabs().CurrentTab() - 1);
}

// The settle timer starts with the home page's load at Start; one millisecond short of it there is
// no file, and the last millisecond brings the first write.
TEST_F(SessionKeeping, WritesOnlyAfterTheChangeHasSettled) {
  // The home page's own load is the start's change.
  platform_.AdvanceClock(kSettle - 1);
  EXPECT_FALSE(SessionWritten());
  platform_.AdvanceClock(1);
  EXPECT_TRUE(SessionWritten());
}

// 300 steps of 100 ms span 30,000 ms; with writes at least kBetween apart the count is 30,000 /
// kBetween, for example 15 if kBetween were 2,000.
TEST_F(SessionKeeping, WritesABusyPageAtMostOnceEveryFewSeconds) {
  platform_.AdvanceClock(kSettle);
  const ComponentRef home = boxes().at(1);
  int writes = 0;
  ino_t file = FileNumber();
  // A page that navigates ten times a second for 30 s.
  for (int step = 1; step <= 300; ++step) {
    PageOfTab(1).session_state = "history " + std::to_string(step);
    platform_.RaiseDocumentComplete(home, "http://127.0.0.1/home");
    platform_.RaiseCommandState(home, kNavigateBack, true);
    // Changes that keep coming are folded into the one pending write rather than each queuing a
    // timer.
    EXPECT_LE(platform_.PendingTimers().size(), 1u);
    platform_.AdvanceClock(100);
    // Each write replaces the file, so a new file number marks one write.
    if (FileNumber() != file) {
      ++writes;
      file = FileNumber();
    }
  }
  EXPECT_EQ(writes, 30'000 / kBetween);
  EXPECT_EQ(Kept().pages[0].state, "history 300");
}

TEST_F(SessionKeeping, WhatThePageOnlyShowsSetsNoWriteGoing) {
  platform_.AdvanceClock(kSettle);
  const ComponentRef home = boxes().at(1);
  // An animated page: its title, status text and progress move, its history does not.
  for (int step = 0; step < 100; ++step) {
    platform_.RaiseTitle(home, "frame " + std::to_string(step));
    platform_.RaiseStatusText(home, "frame " + std::to_string(step));
    platform_.RaiseProgress(home, step % 100);
  }
  // None of these events leaves a timer pending, so none of them will cause a write.
  EXPECT_TRUE(platform_.PendingTimers().empty());
}

TEST_F(SessionKeeping, ASessionThatDidNotChangeIsNotWrittenAgain) {
  platform_.AdvanceClock(kSettle);
  const ino_t file = FileNumber();
  // A load that leaves the address and the history as they were keeps the same file number, so
  // nothing was rewritten.
  platform_.RaiseDocumentComplete(boxes().at(1), "http://127.0.0.1/home");
  platform_.AdvanceClock(kBetween);
  EXPECT_EQ(FileNumber(), file);
}

TEST_F(SessionKeeping, TypedTextThePageReportsIsKept) {
  platform_.AdvanceClock(kSettle);
  PageOfTab(1).session_state = "history of home, with typed text";
  // The history changed with no navigation; only the session-state event tells the keeper about
  // it.
  platform_.RaiseSessionStateChange(boxes().at(1));
  platform_.AdvanceClock(kBetween);
  EXPECT_EQ(Kept().pages[0].state, "history of home, with typed text");
}

TEST_F(SessionKeeping, KeepsTheSessionCookiesAndWritesWhenTheyChange) {
  platform_.AdvanceClock(kSettle);
  EXPECT_EQ(Kept().cookies, "");
  platform_.AdvanceClock(kBetween);
  // The cookie change alone, with the page list unchanged, brings a new write.
  platform_.ChangeSessionCookies("the login");
  platform_.AdvanceClock(kSettle);
  EXPECT_EQ(Kept().cookies, "the login");
  EXPECT_EQ(Kept().pages.size(), 1u);
}

TEST_F(SessionKeeping, TheFileAndItsFolderAreTheMembersAlone) {
  platform_.AdvanceClock(kSettle);
  struct stat file {
  }, folder{};
  ASSERT_EQ(stat(session_path().c_str(), &file), 0);
  ASSERT_EQ(stat(session_folder().c_str(), &folder), 0);
  // The low twelve mode bits: the file is read and write for the owner only, the folder is read,
  // write and search for the owner only, and neither has setuid, setgid or sticky bits set.
  EXPECT_EQ(file.st_mode & 07777, 0600u);
  EXPECT_EQ(folder.st_mode & 07777, 0700u);
}

// Each way the member or a page changes the tabs reaches the session, with
// no handler telling it: the window's events pass by the session on their way.
enum class Change {
  kTabClicked,
  kAddressEntered,
  kClosedFromTabMenu,
  kClosedFromMenuBar,
  kNewWindow
};

// One table row: the change made after home and a have been written, the addresses then kept in
// tab order, and the 0-based shown index.
struct ChangeCase {
  std::string name;
  Change change;
  std::vector<std::string> kept;
  int shown;
};

class SessionHearsEveryChange : public SessionKeeping,
                                public ::testing::WithParamInterface<ChangeCase> {
 protected:
  // Every change is made through the platform's input or page events, never through the program's
  // own calls; the tab-menu close sets the pop-up choice before the right-click opens that menu.
  void Make(Change change) {
    switch (change) {
      case Change::kTabClicked:
        return platform_.ClickTab(1);
      case Change::kAddressEntered:
        return OpenTyped("http://127.0.0.1/b");
      case Change::kClosedFromTabMenu:
        ChooseInNextPopup("关闭当前页");
        return platform_.RightClickTab(2);
      case Change::kClosedFromMenuBar:
        return Select("关闭当前页");
      case Change::kNewWindow:
        // Home asks for a new window at c; the table expects c as a third tab, shown, at index 2.
        platform_.RaiseNewWindow(boxes().at(1), "http://127.0.0.1/c");
        return;
    }
  }
};

TEST_P(SessionHearsEveryChange, AndKeepsTheTabsAsTheyAre) {
  OpenLoaded("http://127.0.0.1/a", "history of a");
  platform_.AdvanceClock(kSettle);
  // home and a are already written when the change comes, so the write after kBetween can only
  // come from the change itself.
  Make(GetParam().change);
  platform_.AdvanceClock(kBetween);

  const SessionRecord kept = Kept();
  std::vector<std::string> addresses;
  for (const SessionRecord::Page& page : kept.pages) addresses.push_back(page.address);
  EXPECT_EQ(addresses, GetParam().kept);
  EXPECT_EQ(kept.shown, GetParam().shown);
}

const std::string kHome = "http://127.0.0.1/home";
const std::string kA = "http://127.0.0.1/a";

INSTANTIATE_TEST_SUITE_P(
    Changes, SessionHearsEveryChange,
    ::testing::Values(
        ChangeCase{"TabClicked", Change::kTabClicked, {kHome, kA}, 0},
        ChangeCase{"AddressEntered", Change::kAddressEntered, {kHome, kA, "http://127.0.0.1/b"}, 2},
        ChangeCase{"ClosedFromTabMenu", Change::kClosedFromTabMenu, {kHome}, 0},
        ChangeCase{"ClosedFromMenuBar", Change::kClosedFromMenuBar, {kHome}, 0},
        ChangeCase{"NewWindow", Change::kNewWindow, {kHome, kA, "http://127.0.0.1/c"}, 2}),
    CaseName());

// Three ends the user asks for, and one the program reaches on its own error.
enum class End { kExitCommand, kEscape, kCloseBoxWithAWritePending, kFatalError };

struct EndCase {
  std::string name;
  End how;
  bool kept;
};

class SessionAtTheEnd : public SessionKeeping, public ::testing::WithParamInterface<EndCase> {
 protected:
  void EndTheRun() {
    switch (GetParam().how) {
      case End::kExitCommand:
        return Select("退出(&X)");
      case End::kEscape:
        // Escape and the close box are raised from within the message loop through the
        // on_message_loop hook, while Finish is running.
        platform_.on_message_loop = [this] { platform_.PressEscape(main_window()); };
        return program_.Finish();
      case End::kCloseBoxWithAWritePending:
        // Tab 2 loads c just before the close, so a write is still pending when the window goes.
        platform_.RaiseDocumentComplete(boxes().at(2), "http://127.0.0.1/c");
        platform_.on_message_loop = [this] { platform_.CloseByUser(main_window()); };
        return program_.Finish();
      case End::kFatalError:
        return FatalError(platform_, kKindMismatch, kKindMismatchMessage);
    }
  }
};

TEST_P(SessionAtTheEnd, IsKeptAsThePreviousPagesByANormalEndOnly) {
  platform_.ChangeSessionCookies("the login");
  OpenLoaded("http://127.0.0.1/a", "history of a");
  platform_.AdvanceClock(kSettle);
  ASSERT_TRUE(SessionWritten());
  const std::string path = session_path();
  // ExitCodeOf has a value only if the fake process end was thrown, so every case must leave the
  // process.
  EXPECT_TRUE(ExitCodeOf([this] { EndTheRun(); }));
  EXPECT_EQ(std::filesystem::exists(path), GetParam().kept);
  const std::string previous = session_folder() + "/previous.session";
  if (!GetParam().kept) {
    // Only the pages the next start offers are left: the pages as they were
    // at the end, the write still pending among them.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(session_folder())) {
      left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, (std::vector<std::string>{"previous.session"}));
    std::ifstream in(previous, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::optional<SessionRecord> kept = DecodeSession(bytes.str());
    ASSERT_TRUE(kept);
    std::vector<std::string> addresses;
    for (const SessionRecord::Page& page : kept->pages) addresses.push_back(page.address);
    std::vector<std::string> expected{"http://127.0.0.1/home", "http://127.0.0.1/a"};
    // In the close-box case tab 2 loaded c just before the end, so the pending page replaces a in
    // what is left.
    if (GetParam().how == End::kCloseBoxWithAWritePending) expected[1] = "http://127.0.0.1/c";
    EXPECT_EQ(addresses, expected);
    EXPECT_EQ(kept->cookies, "") << "the pages come back logged out";
    EXPECT_TRUE(platform_.PendingTimers().empty());
  } else {
    EXPECT_FALSE(std::filesystem::exists(previous));
    // After a fatal error the run's file stays as it was last written, with the cookies still in
    // it.
    EXPECT_EQ(Kept().cookies, "the login");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, SessionAtTheEnd,
    ::testing::Values(EndCase{"ExitCommand", End::kExitCommand, false},
                      EndCase{"Escape", End::kEscape, false},
                      EndCase{"CloseBoxWithAWritePending", End::kCloseBoxWithAWritePending, false},
                      // The program ends on an error of its own: the pages come back.
                      EndCase{"FatalError", End::kFatalError, true}),
    CaseName());

}  // namespace
}  // namespace tavern
