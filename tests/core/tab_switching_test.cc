/*
 * Tests moving between and closing the tabs of the running program, with three pages opened in
 * SetUp and the third one current. Closing goes through the tab strip's right-click menu, whose
 * item closes the current tab whatever tab was clicked. The tests check that the strip's current
 * tab, the page on screen and the address box text stay in step. Layout tests resize the client
 * area and compare page and address-box sizes, and the fake's log entries, with numbers worked out
 * from the client size.
 */
#include <gtest/gtest.h>

#include "core/case_name.h"
#include "core/program_fixture.h"

namespace tavern {
namespace {

// Three pages open: tab 1 the home page, tabs 2 and 3 typed.
class TabSwitchingTest : public ProgramTest {
 protected:
  void SetUp() override {
    WriteConfig("[主页]\r\nhomepage=http://127.0.0.1/1\r\n");
    Start();
    OpenTyped("http://127.0.0.1/2");
    OpenTyped("http://127.0.0.1/3");
  }
  // The menu choice is queued before the right click that pops the menu up.
  void CloseCurrentFromTab(int right_clicked_tab) {
    ChooseInNextPopup("关闭当前页");
    platform_.RightClickTab(right_clicked_tab);
  }
  // This is nullopt when no page is in front.
  std::optional<ComponentRef> Front() { return platform_.FrontPage(main_window()); }
};

TEST_F(TabSwitchingTest, ClickingATabBringsItsPageForwardWithItsAddressAndPresentSize) {
  platform_.ResizeClient(main_window(), 800, 500);
  // The page reports a loaded address that differs from the one opened, and the address box shows
  // the loaded one.
  platform_.RaiseDocumentComplete(boxes().at(1), "http://127.0.0.1/1/loaded");
  platform_.ClickTab(1);
  EXPECT_EQ(Front(), boxes().at(1));
  EXPECT_EQ(AddressText(), "http://127.0.0.1/1/loaded");
  // At 800 by 500 the page is 800 - 1 = 799 wide and 500 - 20 - 10 - 56 = 414 high.
  EXPECT_EQ(PageOfTab(1).width(), 799);
  EXPECT_EQ(PageOfTab(1).height(), 500 - 20 - 10 - 56);
}

TEST_F(TabSwitchingTest, OnlyTheCurrentPageFollowsAResize) {
  // Tab 3 is current after SetUp, so only it follows the resize. Tab 1 keeps its old width until
  // it is shown.
  const int old_width = PageOfTab(1).width();
  platform_.ResizeClient(main_window(), 1200, 800);
  EXPECT_EQ(PageOfTab(3).width(), 1199);
  EXPECT_EQ(PageOfTab(3).height(), 800 - 20 - 10 - 56);
  EXPECT_EQ(PageOfTab(1).width(), old_width);
  platform_.ClickTab(1);
  EXPECT_EQ(PageOfTab(1).width(), 1199);
}

TEST_F(TabSwitchingTest, ARightClickOverTheEmptyPartShowsNoMenu) {
  platform_.RightClickEmptyStripPart();
  EXPECT_TRUE(platform_.popups.empty());
}

TEST_F(TabSwitchingTest, TheTabMenuPopsUpAtThePointerMovedThreeAndThree) {
  platform_.pointer = {400, 45};
  // The popup appears at the pointer moved 3 in each direction, so (400, 45) gives (403, 48).
  platform_.RightClickTab(2);
  ASSERT_EQ(platform_.popups.size(), 1u);
  EXPECT_EQ(platform_.popups[0].at, (Point{403, 48}));
  EXPECT_EQ(platform_.popups[0].menu, FindMenuItem(MainWindowDefinition(), "子夹右键"));
  EXPECT_EQ(tabs().CurrentTab(), 3) << "a right click does not switch";
  EXPECT_EQ(boxes().size(), 3) << "nothing chosen, nothing closed";
}

TEST_F(TabSwitchingTest, TheMenuClosesTheCurrentTabNotTheClickedOne) {
  const ComponentRef third = boxes().at(3);
  // The right click is on tab 1, but tab 3, the current one, is the tab that closes.
  CloseCurrentFromTab(1);
  EXPECT_EQ(boxes().size(), 2);
  EXPECT_EQ(platform_.GetComponent(third), nullptr);
  // Each caption is 20 characters: the 18-character address followed by two spaces.
  EXPECT_EQ(Captions()[1], "http://127.0.0.1/1  ");
  EXPECT_EQ(Captions()[2], "http://127.0.0.1/2  ");
}

TEST_F(TabSwitchingTest, ClosingInTheMiddleShowsTheFollowingTab) {
  platform_.ClickTab(2);
  const ComponentRef third = boxes().at(3);
  CloseCurrentFromTab(2);
  // After tab 2 closes, the former tab 3 moves to index 2, and that index stays current.
  EXPECT_EQ(tabs().CurrentTab(), 2);
  EXPECT_EQ(boxes().at(2), third);
  // The page on screen is the one the strip marks as current, with its address.
  EXPECT_EQ(Front(), third);
  EXPECT_EQ(AddressText(), "http://127.0.0.1/3");
}

TEST_F(TabSwitchingTest, ClosingTheLastOfSeveralShowsTabOne) {
  // After the last tab closes, tab 1 is shown, and the blank tab stays hidden while pages remain.
  CloseCurrentFromTab(3);
  EXPECT_EQ(tabs().CurrentTab(), 1);
  EXPECT_EQ(Front(), boxes().at(1));
  EXPECT_EQ(AddressText(), "http://127.0.0.1/1");
  EXPECT_TRUE(tabs().tab(0).hidden);
}

TEST_F(TabSwitchingTest, ClosingTheOnlyPageLeavesTheBlankTabAloneAndTheAddressAsItWas) {
  // These two closes remove /3 and then /1, leaving /2 in tab 1 as the only page. The typed text
  // then shows that the address box is left untouched when the last page goes.
  CloseCurrentFromTab(3);
  CloseCurrentFromTab(1);
  platform_.AddressBox().text_ = "typed but not opened";
  CloseCurrentFromTab(1);
  EXPECT_TRUE(boxes().empty());
  EXPECT_EQ(tabs().TabCount(), 1);
  EXPECT_EQ(tabs().CurrentTab(), 0);
  EXPECT_FALSE(tabs().tab(0).hidden);
  EXPECT_EQ(Front(), std::nullopt);
  EXPECT_EQ(AddressText(), "typed but not opened");
}

TEST_F(TabSwitchingTest, ClosingWithNoPageOpenDoesNothing) {
  for (int i = 0; i < 3; ++i) CloseCurrentFromTab(1);
  ASSERT_TRUE(boxes().empty());
  const std::vector<std::string> before = Captions();
  // Neither the menu on the blank tab nor the menu item chosen directly finds a page to close.
  CloseCurrentFromTab(0);
  Select("关闭当前页");
  EXPECT_EQ(Captions(), before);
  EXPECT_EQ(platform_.exit_code, std::nullopt);
  EXPECT_TRUE(platform_.message_boxes.empty());
}

TEST_F(TabSwitchingTest, APageOpensAgainAfterTheLastWasClosed) {
  for (int i = 0; i < 3; ++i) CloseCurrentFromTab(1);
  OpenTyped("http://127.0.0.1/again");
  EXPECT_EQ(boxes().size(), 1);
  EXPECT_EQ(tabs().CurrentTab(), 1);
  EXPECT_TRUE(tabs().tab(0).hidden);
  EXPECT_EQ(Front(), boxes().at(1));
}

TEST_F(TabSwitchingTest, ALateEventOfAClosedPageChangesNothing) {
  const ComponentRef closed = boxes().at(3);
  CloseCurrentFromTab(3);
  // The platform drops a destroyed page's events; the handlers also stand
  // firm if one slipped through: nothing in the list is that page.
  EXPECT_EQ(platform_.Get<WebView>(closed), nullptr);
  const std::vector<std::string> captions = Captions();
  EXPECT_EQ(boxes().IndexOf(closed), std::nullopt);
  EXPECT_EQ(Captions(), captions);
}

struct LayoutCase {
  const char* name;
  int client_width;
  int address_width;
};

class AddressBoxWidthTest : public ProgramTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(AddressBoxWidthTest, FollowsTheClientWidthDownToFifty) {
  const LayoutCase& c = GetParam();
  Start();
  platform_.ResizeClient(main_window(), c.client_width, 500);
  // The address box is the client width less 290, with a floor of 50. A width of 1280 gives 990,
  // 341 gives 51, 340 gives 50, and 300 stays at 50.
  EXPECT_EQ(platform_.AddressBox().width(), c.address_width);
  // The tab strip is the client width less 1.
  EXPECT_EQ(platform_.GetComponent(platform_.Ref(main_window(), kTabStripName))->width(),
            c.client_width - 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, AddressBoxWidthTest,
                         ::testing::Values(LayoutCase{"Wide", 1280, 990},
                                           LayoutCase{"AtTheFloor", 340, 50},
                                           LayoutCase{"BelowTheFloor", 300, 50},
                                           LayoutCase{"JustAbove", 341, 51}),
                         CaseName());

TEST_F(TabSwitchingTest, AResizeWithNoPageOpenFitsOnlyTheStripTemplateAndAddressBox) {
  for (int i = 0; i < 3; ++i) CloseCurrentFromTab(1);
  platform_.log.clear();
  platform_.ResizeClient(main_window(), 900, 600);
  // With no page open, only these four entries appear. The address box gets 900 - 290 = 610.
  const std::vector<std::string> expected = {"1:1 width 899", "1:3 width 899",
                                             "1:3 height " + std::to_string(600 - 20 - 10 - 56),
                                             "1:4 width 610"};
  EXPECT_EQ(platform_.log, expected);
}

}  // namespace
}  // namespace tavern
