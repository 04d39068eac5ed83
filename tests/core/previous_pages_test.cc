// The pages of a run that ended normally: offered at the next start, not
// opened; brought back by a click on the offer or Ctrl+Shift+T; never in
// the way of pages that come back after an unplanned end.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "browsing/main_window_definition.h"
#include "browsing/session_keeper.h"
#include "browsing/session_restore.h"
#include "browsing/tab_caption.h"
#include "core/program_fixture.h"
#include "storage/session_record.h"
#include "text/shown_address.h"

namespace tavern {
namespace {

constexpr const char* kHome = "http://127.0.0.1/home";

// Five pages with shown=2 counted from zero, so tab 3 is current after they come back. The fourth
// page's state holds text typed into it, which must come back too.
const SessionRecord kFivePages{{{kHome, "history of home"},
                                {"http://127.0.0.1/a", "history of a"},
                                {"http://127.0.0.1/b", "history of b"},
                                {"http://127.0.0.1/c", "history of c, typed: half a post"},
                                {"http://127.0.0.1/d", "history of d"}},
                               /*shown=*/2,
                               ""};

class PreviousPages : public ProgramTest {
 protected:
  // The session folder is created and limited to its owner before each test, so files can be left
  // in it before Start().
  void SetUp() override {
    WriteConfig("[主页]\r\nhomepage=http://127.0.0.1/home\r\n");
    std::filesystem::create_directories(session_folder());
    std::filesystem::permissions(session_folder(), std::filesystem::perms::owner_all);
  }
  // Files are written in binary and set to mode 0600, read and write for the owner only.
  void LeaveFile(const std::string& name, const std::string& bytes) {
    const std::string path = session_folder() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    chmod(path.c_str(), 0600);
  }
  void LeavePrevious(const SessionRecord& record) {
    LeaveFile("previous.session", EncodeSession(record));
  }
  // Gives each tab's restored_from in tab order. The home page's tab came back from nothing, hence
  // the empty first entry of kBack.
  std::vector<std::string> Restored() {
    std::vector<std::string> states;
    for (int k = 1; k <= boxes().size(); ++k) states.push_back(PageOfTab(k).restored_from);
    return states;
  }
  std::string Notice() { return platform_.StatusBarOf().Notice(); }
  bool CtrlShiftT() { return platform_.PressKey(kPageTemplateName, WindowKey::kCtrlShiftT); }

  // The pages of kFivePages that come back: all but the first, which stands
  // at the home page the start has opened.
  const std::vector<std::string> kBack{"", "history of a", "history of b",
                                       "history of c, typed: half a post", "history of d"};
};

// The offer counts five pages while only four are added, since the home page is already open. A
// second Ctrl+Shift+T is still used but adds nothing.
TEST_F(PreviousPages, AreOfferedAtTheNextStartAndComeBackWithCtrlShiftT) {
  LeavePrevious(kFivePages);
  Start();
  EXPECT_EQ(boxes().size(), 1) << "the start is the home page alone";
  EXPECT_EQ(Notice(), PreviousPagesOfferText(5));
  EXPECT_TRUE(platform_.message_boxes.empty()) << "nothing is asked";

  EXPECT_TRUE(CtrlShiftT());
  EXPECT_EQ(Restored(), kBack);
  EXPECT_EQ(tabs().CurrentTab(), 3) << "the page that was shown";
  EXPECT_EQ(Notice(), "已恢复 4 个页面");
  EXPECT_TRUE(CtrlShiftT());
  EXPECT_EQ(boxes().size(), 5) << "once";
}

// A caption comes from the title kept in a page's state when it has one, and otherwise from the
// shown form of its address.
TEST_F(PreviousPages, AsleepReadTheirKeptTitleOrElseTheirAddress) {
  LeavePrevious(SessionRecord{{{kHome, "history of home"},
                               {"http://127.0.0.1/a", "history of a, titled 公会 wiki"},
                               {"http://127.0.0.1/b", "history of b"},
                               {"http://127.0.0.1/c", "history of c"}},
                              /*shown=*/3,
                              ""});
  Start();
  EXPECT_TRUE(CtrlShiftT());
  ASSERT_EQ(boxes().size(), 4);
  EXPECT_EQ(tabs().tab(2).caption, MakeTabCaption("公会 wiki"));
  EXPECT_EQ(tabs().tab(3).caption, MakeTabCaption(ShownAddress("http://127.0.0.1/b")));
}

TEST_F(PreviousPages, ComeBackWithAClickOnTheOfferWhileItStands) {
  LeavePrevious(kFivePages);
  Start();
  // A click on the offer restores the pages like Ctrl+Shift+T, and a second click adds nothing.
  platform_.ClickNotice();
  EXPECT_EQ(Restored(), kBack);
  platform_.ClickNotice();
  EXPECT_EQ(boxes().size(), 5);
}

TEST_F(PreviousPages, TheOfferGoesAwayByItselfAndCtrlShiftTStillBringsThemBack) {
  LeavePrevious(kFivePages);
  Start();
  // After kPreviousPagesOfferMilliseconds the offer clears itself.
  platform_.AdvanceClock(kPreviousPagesOfferMilliseconds);
  EXPECT_EQ(Notice(), "");
  platform_.ClickNotice();
  EXPECT_EQ(boxes().size(), 1) << "a click on an empty notice brings nothing";
  EXPECT_TRUE(CtrlShiftT());
  EXPECT_EQ(Restored(), kBack);
}

TEST_F(PreviousPages, ANoticeOfSomethingElseIsNoOffer) {
  LeavePrevious(kFivePages);
  Start();
  platform_.StatusBarOf().SetNotice("下载完成：/home/member/Downloads/map.zip");
  // A click on a notice other than the offer restores nothing.
  platform_.ClickNotice();
  EXPECT_EQ(boxes().size(), 1);
  // The offer's timer leaves the other notice alone.
  platform_.AdvanceClock(kPreviousPagesOfferMilliseconds);
  EXPECT_EQ(Notice(), "下载完成：/home/member/Downloads/map.zip");
}

// The first Ctrl+Shift+T reopens the tab closed with Ctrl+W in this run. Only the next press
// brings back the previous run's four pages, which makes 6 tabs.
TEST_F(PreviousPages, WaitBehindTheTabsClosedInThisRun) {
  LeavePrevious(kFivePages);
  Start();
  OpenTyped("http://127.0.0.1/new");
  PageOfTab(2).session_state = "history of new";
  EXPECT_TRUE(platform_.PressKey(kPageTemplateName, WindowKey::kCtrlW));
  EXPECT_TRUE(CtrlShiftT());
  EXPECT_EQ(Restored(), (std::vector<std::string>{"", "history of new"}));
  EXPECT_TRUE(CtrlShiftT());
  EXPECT_EQ(boxes().size(), 6);
}

// The ended run's page comes back at start and the notice reports one page. previous.session is
// then not offered: Ctrl+Shift+T adds nothing.
TEST_F(PreviousPages, GiveWayToPagesOfARunThatEndedUnplanned) {
  LeavePrevious(kFivePages);
  LeaveFile("run-ended.session", EncodeSession(SessionRecord{
                                     {{"http://127.0.0.1/crashed", "history of crashed"}}, 0, ""}));
  Start();
  EXPECT_EQ(Restored(), (std::vector<std::string>{"", "history of crashed"}));
  EXPECT_EQ(Notice(), "已恢复 1 个页面");
  EXPECT_TRUE(CtrlShiftT());
  EXPECT_EQ(boxes().size(), 2) << "nothing offered after an unplanned end";
}

// An unreadable previous.session is renamed with a .broken suffix rather than left in place, and
// no offer appears.
TEST_F(PreviousPages, ThatCannotBeReadAreSetAsideAndNothingIsOffered) {
  LeaveFile("previous.session", "not a session");
  Start();
  EXPECT_EQ(Notice(), "");
  EXPECT_TRUE(std::filesystem::exists(session_folder() + "/previous.session.broken"));
  EXPECT_FALSE(std::filesystem::exists(session_folder() + "/previous.session"));
}

}  // namespace
}  // namespace tavern

namespace tavern {
namespace {

// Runs that end unplanned soon after their start, again and again: their
// pages are offered instead of loaded once more.
class RunsEndedSoon : public PreviousPages {
 protected:
  // An ended run whose lock says whether it lived past its start.
  void LeaveEndedRun(bool lived) {
    SessionRecord ended = kFivePages;
    // Cookies are put on the record so the test can see in the log whether they are brought back.
    ended.cookies = "the login";
    LeaveFile("run-ended.session", EncodeSession(ended));
    // A one-byte lock means the run lived past its start; an empty lock means it did not.
    LeaveFile("run-ended.lock", lived ? "1" : "");
  }
  std::string Stored(const std::string& name) {
    // Reads the whole file as bytes, or gives an empty string if the file cannot be opened.
    std::ifstream in(session_folder() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

// With no ended-soon counter, an early end comes back as usual and the counter is set to 1.
TEST_F(RunsEndedSoon, TheFirstComesBackAsAnyUnplannedEnd) {
  LeaveEndedRun(/*lived=*/false);
  Start();
  EXPECT_EQ(Restored(), kBack);
  EXPECT_EQ(Stored("ended-soon"), "1");
}

// With the counter already at 1, a second early end in a row is offered instead of loaded, and the
// counter goes to 2.
TEST_F(RunsEndedSoon, TheSecondInARowIsOfferedInstead) {
  LeaveFile("ended-soon", "1");
  LeaveEndedRun(/*lived=*/false);
  Start();
  EXPECT_EQ(boxes().size(), 1) << "the home page alone";
  // The run did not end normally: its logins stay for the pages it offers.
  EXPECT_NE(std::find(platform_.log.begin(), platform_.log.end(), "cookies back the login"),
            platform_.log.end());
  EXPECT_EQ(Notice(), PreviousPagesOfferText(5));
  EXPECT_EQ(Stored("ended-soon"), "2");
  EXPECT_TRUE(CtrlShiftT());
  EXPECT_EQ(Restored(), kBack);
  EXPECT_EQ(tabs().CurrentTab(), 3) << "the page that was shown, shown: asked back, it loads";
}

// A run that lived comes back as usual and the counter file is removed, so the count starts over.
TEST_F(RunsEndedSoon, ARunThatLivedPastItsStartCountsNoMore) {
  LeaveFile("ended-soon", "1");
  LeaveEndedRun(/*lived=*/true);
  Start();
  EXPECT_EQ(Restored(), kBack);
  EXPECT_FALSE(std::filesystem::exists(session_folder() + "/ended-soon"));
}

TEST_F(RunsEndedSoon, ARunMarksItsLockOnceAWriteComesLateEnough) {
  Start();
  // The lock's path is the session path with its trailing ".session" (8 characters) replaced by
  // ".lock".
  const std::string lock =
      program_.session().session_path().substr(0, program_.session().session_path().size() - 8) +
      ".lock";
  platform_.AdvanceClock(SessionKeeper::kSettleMilliseconds);
  program_.session().Flush();
  // A write made kSettleMilliseconds after the start leaves the lock empty. After
  // kSoonMilliseconds more, an open followed by the least gap between writes marks the lock with
  // one byte.
  EXPECT_EQ(std::filesystem::file_size(lock), 0u) << "a write soon after the start";
  platform_.AdvanceClock(SessionKeeper::kSoonMilliseconds);
  OpenTyped("http://127.0.0.1/later");
  platform_.AdvanceClock(SessionKeeper::kLeastMillisecondsBetweenWrites);
  EXPECT_EQ(std::filesystem::file_size(lock), 1u);
}

TEST_F(RunsEndedSoon, ARunMarksItsLockAtTheMembersFirstKeyOrClick) {
  Start();
  const std::string lock =
      program_.session().session_path().substr(0, program_.session().session_path().size() - 8) +
      ".lock";
  EXPECT_EQ(std::filesystem::file_size(lock), 0u);
  // The member's first input marks the lock at once, with no write needed.
  platform_.MemberInput();
  EXPECT_EQ(std::filesystem::file_size(lock), 1u) << "the member could act: no crash at start";
}

}  // namespace
}  // namespace tavern
