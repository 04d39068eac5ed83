/*
 * Unit tests of TabStrip on its own: the form's blank tab at index 0, with run-time tabs appended
 * by InsertTab. The tests check how DeleteTab, SetTabHidden and SetCurrentTab keep the current
 * index on a tab that can be current. The Strip helper records CurrentTab() inside each
 * current-tab event, so tests check both that an event fired and that it saw the strip already
 * changed. Parameterised tables pin the delete and hide rules case by case, and a seeded random
 * run checks the same rules over many mixed operations.
 */
#include "components/tab_strip.h"

#include <gtest/gtest.h>

#include "core/case_name.h"

#include <random>
#include <string>
#include <vector>

namespace tavern {
namespace {

// A strip with the form's blank tab and `pages` run-time tabs, counting the
// current-tab events it raises.
struct Strip {
  // The blank tab is the form's tab at index 0. The pages take indices 1 to pages, and the current
  // tab stays 0.
  explicit Strip(int pages) : tabs({"空白"}) {
    for (int i = 1; i <= pages; ++i) tabs.InsertTab("page" + std::to_string(i));
    // The handler is set after the inserts, so only later changes are recorded.
    tabs.set_current_tab_changed_handler([this] { events.push_back(tabs.CurrentTab()); });
  }
  TabStrip tabs;
  std::vector<int> events;  // the current index each event saw
};

TEST(TabStripTest, StartsWithTheFormTabShownAndCurrent) {
  TabStrip tabs({"空白"});
  EXPECT_EQ(tabs.TabCount(), 1);
  EXPECT_EQ(tabs.CurrentTab(), 0);
  EXPECT_EQ(tabs.tab(0).caption, "空白");
  EXPECT_FALSE(tabs.tab(0).hidden);
  EXPECT_EQ(tabs.tab(0).origin, TabStrip::Origin::kForm);
}

TEST(TabStripTest, InsertAppendsAShownTabAndKeepsTheCurrentOne) {
  Strip s(0);
  // InsertTab returns the new tab's index, which is at the end of the strip.
  EXPECT_EQ(s.tabs.InsertTab("a"), 1);
  EXPECT_EQ(s.tabs.InsertTab("b"), 2);
  EXPECT_EQ(s.tabs.CurrentTab(), 0);
  EXPECT_TRUE(s.events.empty());
  EXPECT_EQ(s.tabs.tab(2).origin, TabStrip::Origin::kRunTime);
}

TEST(TabStripTest, InsertFailsWhenFull) {
  // A capacity of 2 admits two run-time tabs beside the form tab. The third insert returns -1 and
  // leaves the count at 3, and a delete frees a place again.
  TabStrip tabs({"空白"}, 0, /*capacity=*/2);
  EXPECT_EQ(tabs.InsertTab("a"), 1);
  EXPECT_EQ(tabs.InsertTab("b"), 2);
  EXPECT_EQ(tabs.InsertTab("c"), -1);
  EXPECT_EQ(tabs.TabCount(), 3);
  ASSERT_TRUE(tabs.DeleteTab(1));
  // After tab 1 is deleted, b sits at 1 and d is appended at 2.
  EXPECT_EQ(tabs.InsertTab("d"), 2);
}

struct DeleteCase {
  const char* name;
  int pages;
  std::vector<int> hidden;  // tabs hidden before the delete
  int current;
  int deleted;
  bool result;
  int current_after;
  bool event;
};

class TabStripDeleteTest : public ::testing::TestWithParam<DeleteCase> {};

TEST_P(TabStripDeleteTest, FollowsTheCurrentTabRules) {
  const DeleteCase& c = GetParam();
  Strip s(c.pages);
  // The current tab is set before hiding, and the assert below checks that hiding did not move it.
  s.tabs.SetCurrentTab(c.current);
  for (const int tab : c.hidden) ASSERT_TRUE(s.tabs.SetTabHidden(tab, true));
  ASSERT_EQ(s.tabs.CurrentTab(), c.current);
  // Events raised during setup are discarded.
  s.events.clear();
  const int count = s.tabs.TabCount();

  EXPECT_EQ(s.tabs.DeleteTab(c.deleted), c.result);
  EXPECT_EQ(s.tabs.TabCount(), c.result ? count - 1 : count);
  EXPECT_EQ(s.tabs.CurrentTab(), c.current_after);
  EXPECT_EQ(s.events.size(), c.event ? 1u : 0u);
  if (c.event) {
    EXPECT_EQ(s.events[0], c.current_after) << "the event sees the strip already changed";
  }
}

// Deleting tab 1 while tab 3 is current shifts the current index to 2. Deleting the current tab
// keeps its index when a shown tab follows. With no shown follower, the current index goes to the
// lowest tab that can be current: 1 when the blank tab is hidden, 0 when it is shown. The event
// fires only when the index changes, and a refused delete changes nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, TabStripDeleteTest,
    ::testing::Values(
        DeleteCase{"BeforeCurrentMovesItDown", 3, {}, 3, 1, true, 2, true},
        DeleteCase{"AfterCurrentChangesNothing", 3, {}, 1, 3, true, 1, false},
        DeleteCase{"CurrentWithFollowerKeepsTheIndexSilently", 3, {0}, 2, 2, true, 2, false},
        DeleteCase{"CurrentLastGoesToLowestNotLeftNeighbour", 3, {0}, 3, 3, true, 1, true},
        DeleteCase{"CurrentLastWithBlankShownGoesToBlank", 3, {}, 3, 3, true, 0, true},
        DeleteCase{"CurrentFollowedByHiddenGoesToLowest", 3, {0, 3}, 2, 2, true, 1, true},
        DeleteCase{"OnlyTabThatCanBeCurrentFails", 1, {0}, 1, 1, false, 1, false},
        DeleteCase{"FormTabAlwaysFails", 2, {}, 0, 0, false, 0, false},
        DeleteCase{"FormTabHiddenStillFails", 2, {0}, 1, 0, false, 1, false},
        DeleteCase{"IndexAboveRangeFails", 2, {}, 1, 3, false, 1, false},
        DeleteCase{"IndexBelowRangeFails", 2, {}, 1, -1, false, 1, false},
        DeleteCase{"HiddenNonCurrentTabGoes", 2, {2}, 1, 2, true, 1, false}),
    CaseName());

// With the blank tab hidden, page 1 is the only tab that can be current, so it cannot be deleted
// until the blank tab is shown again.
TEST(TabStripTest, LastPageDeletesOnceTheBlankTabIsShownAgain) {
  Strip s(1);
  s.tabs.SetCurrentTab(1);
  ASSERT_TRUE(s.tabs.SetTabHidden(0, true));
  EXPECT_FALSE(s.tabs.DeleteTab(1));
  ASSERT_TRUE(s.tabs.SetTabHidden(0, false));
  EXPECT_TRUE(s.tabs.DeleteTab(1));
  EXPECT_EQ(s.tabs.CurrentTab(), 0);
  EXPECT_EQ(s.tabs.TabCount(), 1);
}

struct HideCase {
  const char* name;
  int pages;
  int current;
  std::vector<int> hidden;  // tabs hidden before
  int hide;
  bool result;
  bool hidden_after;
  int current_after;
  std::vector<int> events;  // the current index each event saw
};

class TabStripHideTest : public ::testing::TestWithParam<HideCase> {};

TEST_P(TabStripHideTest, FollowsTheCurrentTabRules) {
  const HideCase& c = GetParam();
  Strip s(c.pages);
  s.tabs.SetCurrentTab(c.current);
  for (const int tab : c.hidden) ASSERT_TRUE(s.tabs.SetTabHidden(tab, true));
  s.events.clear();

  EXPECT_EQ(s.tabs.SetTabHidden(c.hide, true), c.result);
  EXPECT_EQ(s.tabs.tab(c.hide).hidden, c.hidden_after);
  EXPECT_EQ(s.tabs.CurrentTab(), c.current_after);
  EXPECT_EQ(s.events, c.events);
}

// Hiding the current tab moves the current index to the lowest shown tab, the blank tab included.
// Hiding the last shown tab is refused. Hiding a tab that is already hidden succeeds without an
// event.
INSTANTIATE_TEST_SUITE_P(
    Cases, TabStripHideTest,
    ::testing::Values(
        HideCase{"CurrentTabGivesWayToTheLowestShownOne", 2, 2, {}, 2, true, true, 0, {0}},
        HideCase{"CurrentBlankTabGivesWayToTheFirstPage", 2, 0, {}, 0, true, true, 1, {1}},
        HideCase{"LastShownTabFailsAndChangesNothing", 1, 0, {1}, 0, false, false, 0, {}},
        HideCase{"HiddenTabAgainRaisesNothing", 1, 1, {0}, 0, true, true, 1, {}}),
    CaseName());

TEST(TabStripTest, SetTabOperationsRefuseIndicesOutOfRange) {
  Strip s(1);
  // Index 2 is past the last tab and -1 is before the first, so both are refused.
  EXPECT_FALSE(s.tabs.SetTabCaption(2, "x"));
  EXPECT_FALSE(s.tabs.SetTabCaption(-1, "x"));
  EXPECT_FALSE(s.tabs.SetTabHidden(2, true));
  EXPECT_TRUE(s.tabs.SetTabCaption(1, "x"));
  EXPECT_EQ(s.tabs.tab(1).caption, "x");
}

TEST(TabStripTest, WritingCurrentTabRaisesOnlyOnARealChange) {
  Strip s(2);
  // Tab 2 is hidden, so it cannot become current.
  ASSERT_TRUE(s.tabs.SetTabHidden(2, true));
  s.tabs.SetCurrentTab(2);  // hidden: cannot be current
  s.tabs.SetCurrentTab(5);  // no such tab
  s.tabs.SetCurrentTab(0);  // already current
  EXPECT_TRUE(s.events.empty());
  // Only a move to a different tab that can be current raises the event.
  s.tabs.SetCurrentTab(1);
  EXPECT_EQ(s.events, std::vector<int>{1});
}

TEST(TabStripTest, RightClickIsRaisedOnlyOverADrawnTab) {
  Strip s(2);
  std::vector<int> clicked;
  // Right clicks on the hidden blank tab and on index 3, past the last tab, raise nothing.
  s.tabs.set_tab_right_clicked_handler([&](int index) { clicked.push_back(index); });
  ASSERT_TRUE(s.tabs.SetTabHidden(0, true));
  s.tabs.RightClickTab(0);
  s.tabs.RightClickTab(3);
  s.tabs.RightClickTab(2);
  EXPECT_EQ(clicked, std::vector<int>{2});
  EXPECT_EQ(s.tabs.CurrentTab(), 1) << "a right click does not change the current tab";
}

// Random sequences of operations, including indices out of range, never
// leave the strip in a state its rules forbid: the current tab is one that
// can be current, the current-tab event comes exactly when the current tab
// changed, and a refused operation changes nothing.
TEST(TabStripTest, RandomOperationsKeepTheStripConsistent) {
  // The fixed seed makes every run replay the same 3000 sequences of 40 steps.
  std::mt19937 random(20261211);
  for (int sequence = 0; sequence < 3000; ++sequence) {
    TabStrip tabs({"空白"});
    int events = 0;
    tabs.set_current_tab_changed_handler([&] { ++events; });
    for (int step = 0; step < 40; ++step) {
      const int count = tabs.TabCount();
      const int current = tabs.CurrentTab();
      // Indices run from -1 to count, so one value below and one above the valid range are both
      // drawn.
      const int index = std::uniform_int_distribution<int>(-1, count)(random);
      // The counter is reset each step, so it counts only this operation's events.
      events = 0;
      bool done = true;
      int count_after = count;
      switch (std::uniform_int_distribution<int>(0, 3)(random)) {
        case 0:
          // An insert is expected to append, returning the old count as its index.
          EXPECT_EQ(tabs.InsertTab("t"), count);
          count_after = count + 1;
          break;
        case 1:
          done = tabs.DeleteTab(index);
          if (done) count_after = count - 1;
          EXPECT_FALSE(done && index == 0) << "the form tab is never deleted";
          break;
        case 2:
          done = tabs.SetTabHidden(index, std::uniform_int_distribution<int>(0, 1)(random) == 1);
          break;
        case 3:
          tabs.SetCurrentTab(index);
          break;
      }
      const std::string at =
          "sequence " + std::to_string(sequence) + " step " + std::to_string(step);
      ASSERT_EQ(tabs.TabCount(), count_after) << at;
      // Whatever the operation, the current tab must be one that CanBeCurrent accepts.
      ASSERT_TRUE(tabs.CanBeCurrent(tabs.CurrentTab())) << at;
      if (!done) {
        ASSERT_EQ(tabs.CurrentTab(), current) << at;
      }
      ASSERT_EQ(events, tabs.CurrentTab() != current ? 1 : 0) << at;
    }
  }
}

}  // namespace
}  // namespace tavern
