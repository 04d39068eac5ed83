// The keys and gestures of the tabs: which tab each shows, closes or brings
// back, where the focus goes, and that a page keeps the keys it may keep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browsing/closed_tabs.h"
#include "browsing/main_window_definition.h"
#include "components/web_view.h"
#include "core/case_name.h"
#include "core/program_fixture.h"

namespace tavern {
namespace {

// These are the names of the components a key is pressed in: the page template and the address
// box.
constexpr const char* kInPage = kPageTemplateName;
constexpr const char* kInAddressBox = kAddressBoxName;

// Four pages, the second shown.
class TabKeysTest : public ProgramTest {
 protected:
  // The home page fills tab 1, and three typed addresses fill tabs 2 to 4. The fake loads nothing,
  // so each page's current_url is set by hand, and clicking tab 2 makes the second page current.
  void SetUp() override {
    WriteConfig("[主页]\r\nhomepage=http://127.0.0.1/1\r\n");
    Start();
    for (const char* address : {"http://127.0.0.1/2", "http://127.0.0.1/3", "http://127.0.0.1/4"}) {
      OpenTyped(address);
      // The newest box is the tab just opened, so its index equals the box count.
      PageOfTab(boxes().size()).current_url = address;
    }
    PageOfTab(1).current_url = "http://127.0.0.1/1";
    platform_.ClickTab(2);
  }

  // The address of each tab's page, in tab order.
  std::vector<std::string> Addresses() {
    std::vector<std::string> addresses;
    // Page tabs are numbered from 1. Tab 0 is the blank tab and has no page.
    for (int k = 1; k <= boxes().size(); ++k) addresses.push_back(PageOfTab(k).current_url);
    return addresses;
  }
  std::string ShownAddress() { return PageOfTab(tabs().CurrentTab()).current_url; }
};

struct SwitchCase {
  std::string name;
  std::vector<WindowKey> keys;
  // The tab shown afterwards; the second was shown before.
  int shown;
};

class TabSwitchKeys : public TabKeysTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(TabSwitchKeys, ShowTheTabTheyName) {
  // PressKey returns whether the window handled the key, and every switch key must be handled.
  for (WindowKey key : GetParam().keys) EXPECT_TRUE(platform_.PressKey(kInPage, key));
  EXPECT_EQ(tabs().CurrentTab(), GetParam().shown);
  // What the strip marks current is what is on screen.
  EXPECT_TRUE(platform_.Page(boxes().at(GetParam().shown)).visible());
  EXPECT_EQ(boxes().size(), 4) << "no tab opened or closed";
}

// Tab 0 is hidden, so wrapping moves between tabs 1 and 4. Ctrl+9 shows tab 4 and Ctrl+Tab then
// gives 1. Two Ctrl+Shift+Tab presses from tab 2 give 1 and then 4. Ctrl+5 names no tab among
// four, so tab 2 stays shown.
INSTANTIATE_TEST_SUITE_P(
    Keys, TabSwitchKeys,
    ::testing::Values(SwitchCase{"CtrlTab", {WindowKey::kCtrlTab}, 3},
                      SwitchCase{
                          "CtrlTabWrapsFromTheLast", {WindowKey::kCtrl9, WindowKey::kCtrlTab}, 1},
                      SwitchCase{"CtrlShiftTab", {WindowKey::kCtrlShiftTab}, 1},
                      SwitchCase{"CtrlShiftTabWrapsFromTheFirst",
                                 {WindowKey::kCtrlShiftTab, WindowKey::kCtrlShiftTab},
                                 4},
                      SwitchCase{"CtrlPageDown", {WindowKey::kCtrlPageDown}, 3},
                      SwitchCase{"CtrlPageUp", {WindowKey::kCtrlPageUp}, 1},
                      SwitchCase{"Ctrl1", {WindowKey::kCtrl1}, 1},
                      SwitchCase{"Ctrl4", {WindowKey::kCtrl4}, 4},
                      SwitchCase{"Ctrl5BeyondTheTabsChangesNothing", {WindowKey::kCtrl5}, 2},
                      SwitchCase{"Ctrl9ShowsTheLast", {WindowKey::kCtrl9}, 4}),
    CaseName());

TEST_F(TabKeysTest, APageKeepsTheDigitsAndTheTextSizeKeysButNotTheTabKeys) {
  for (WindowKey key : {WindowKey::kCtrl1, WindowKey::kCtrl9, WindowKey::kCtrlPlus,
                        WindowKey::kCtrlMinus, WindowKey::kCtrl0}) {
    // When the page claims the key, the window leaves it alone and PressKey returns false. These
    // keys therefore reach the page: the current tab stays 2 and the text size stays medium.
    EXPECT_FALSE(platform_.PressKey(kInPage, key, /*control_takes=*/true));
  }
  EXPECT_EQ(tabs().CurrentTab(), 2);
  EXPECT_EQ(PageOfTab(2).font_size, kMediumFontSize);
  // The tab, close and address keys are handled by the window even when the page would take them.
  for (WindowKey key : {WindowKey::kCtrlTab, WindowKey::kCtrlW, WindowKey::kCtrlL}) {
    EXPECT_TRUE(platform_.PressKey(kInPage, key, /*control_takes=*/true));
  }
}

TEST_F(TabKeysTest, CtrlPlusMinusAndZeroStepTheShownPagesTextSize) {
  // A text-size key also works from the address box, and it acts on the shown page.
  EXPECT_TRUE(platform_.PressKey(kInAddressBox, WindowKey::kCtrlPlus));
  EXPECT_TRUE(platform_.PressKey(kInPage, WindowKey::kCtrlPlus));
  EXPECT_TRUE(platform_.PressKey(kInPage, WindowKey::kCtrlPlus));
  // Three Ctrl+Plus presses from the medium size, counting the one from the address box, leave
  // kLargestFontSize.
  EXPECT_EQ(PageOfTab(2).font_size, kLargestFontSize);
  EXPECT_TRUE(platform_.PressKey(kInPage, WindowKey::kCtrlMinus));
  // One Ctrl+Minus steps down by exactly 1, and Ctrl+0 then returns the page to the medium size.
  EXPECT_EQ(PageOfTab(2).font_size, kLargestFontSize - 1);
  EXPECT_TRUE(platform_.PressKey(kInPage, WindowKey::kCtrl0));
  EXPECT_EQ(PageOfTab(2).font_size, kMediumFontSize);
  EXPECT_EQ(PageOfTab(1).font_size, kMediumFontSize) << "a page behind keeps its size";
}

TEST_F(TabKeysTest, TheAddressBoxKeysFocusItAndF6GoesBetweenItAndThePage) {
  for (WindowKey key : {WindowKey::kCtrlL, WindowKey::kAltD, WindowKey::kCtrlT}) {
    EXPECT_TRUE(platform_.PressKey(kInPage, key));
  }
  // focused counts focus requests, so each of Ctrl+L, Alt+D and Ctrl+T focused the address box
  // once.
  EXPECT_EQ(platform_.AddressBox().focused, 3);
  EXPECT_EQ(boxes().size(), 4) << "Ctrl+T opens a tab only once an address is entered";

  EXPECT_TRUE(platform_.PressKey(kInAddressBox, WindowKey::kF6));
  // F6 in the address box focuses the shown page, tab 2. F6 in the page sends the focus back,
  // giving the box its fourth focus.
  EXPECT_EQ(PageOfTab(2).focused, 1);
  EXPECT_TRUE(platform_.PressKey(kInPage, WindowKey::kF6));
  EXPECT_EQ(platform_.AddressBox().focused, 4);
}

TEST_F(TabKeysTest, F11PutsTheWindowOverTheWholeScreenAndBack) {
  // F11 belongs to the window even when the page would take the key, and it toggles full screen
  // from either component.
  EXPECT_TRUE(platform_.PressKey(kInPage, WindowKey::kF11, /*control_takes=*/true));
  EXPECT_TRUE(platform_.WindowFullScreen(main_window()));
  EXPECT_TRUE(platform_.PressKey(kInAddressBox, WindowKey::kF11));
  EXPECT_FALSE(platform_.WindowFullScreen(main_window()));
}

TEST_F(TabKeysTest, CtrlWAndAMiddleClickCloseATab) {
  // Ctrl+W closes the shown tab 2 (/2), leaving /1, /3 and /4.
  EXPECT_TRUE(platform_.PressKey(kInPage, WindowKey::kCtrlW));
  EXPECT_EQ(Addresses(), (std::vector<std::string>{"http://127.0.0.1/1", "http://127.0.0.1/3",
                                                   "http://127.0.0.1/4"}));
  // A tab behind closes without being shown first.
  const int shown = tabs().CurrentTab();
  // Tab 3 now holds /4. It closes while the current index stays as it was.
  platform_.MiddleClickTab(3);
  EXPECT_EQ(Addresses(), (std::vector<std::string>{"http://127.0.0.1/1", "http://127.0.0.1/3"}));
  EXPECT_EQ(tabs().CurrentTab(), shown);
}

TEST_F(TabKeysTest, ClosedTabsComeBackInTheirPlacesLatestFirstWithTheirHistoryAndTypedText) {
  // Each page gets a distinct session state, so each restore can be matched to the page it came
  // from.
  for (int k = 1; k <= 4; ++k) PageOfTab(k).session_state = "state of " + std::to_string(k);
  // The closing order is /1 from place 1, then /3 from place 2 once it is shown, then /4 from
  // place 2. Only /2 is left.
  platform_.MiddleClickTab(1);
  platform_.ClickTab(2);  // the page that was third
  EXPECT_TRUE(platform_.PressKey(kInPage, WindowKey::kCtrlW));
  platform_.MiddleClickTab(2);  // the page that was fourth, now last
  ASSERT_EQ(Addresses(), (std::vector<std::string>{"http://127.0.0.1/2"}));

  // Restores come latest first. /4 returns to place 2, then /3 returns to place 2 and pushes /4
  // right, then /1 returns to place 1.
  const std::vector<std::vector<std::string>> expected{
      {"http://127.0.0.1/2", "http://127.0.0.1/4"},
      {"http://127.0.0.1/2", "http://127.0.0.1/3", "http://127.0.0.1/4"},
      {"http://127.0.0.1/1", "http://127.0.0.1/2", "http://127.0.0.1/3", "http://127.0.0.1/4"}};
  const std::vector<int> restored_in{2, 2, 1};
  for (std::size_t step = 0; step < expected.size(); ++step) {
    ASSERT_TRUE(platform_.PressKey(kInPage, WindowKey::kCtrlShiftT));
    // The fake loads nothing: a restored page reads its address from the state it was given.
    const int place = restored_in[step];
    fake::FakeWebView& page = PageOfTab(place);
    const std::string number = expected[step][static_cast<std::size_t>(place - 1)].substr(17);
    EXPECT_EQ(page.restored_from, "state of " + number);
    page.current_url = expected[step][static_cast<std::size_t>(place - 1)];
    EXPECT_EQ(Addresses(), expected[step]);
    EXPECT_EQ(tabs().CurrentTab(), place) << "the tab brought back is shown";
    EXPECT_TRUE(page.visible());
  }
  // Nothing left to bring back.
  EXPECT_TRUE(platform_.PressKey(kInPage, WindowKey::kCtrlShiftT));
  // With nothing stored, Ctrl+Shift+T is still handled but opens no tab.
  EXPECT_EQ(boxes().size(), 4);
}

TEST_F(TabKeysTest, OnlyTheLatestClosedTabsAreKept) {
  // Each pass opens a typed tab and presses Ctrl+W, so kKept + 5 closes are stored.
  for (std::size_t n = 0; n < ClosedTabs::kKept + 5; ++n) {
    OpenTyped("http://127.0.0.1/x" + std::to_string(n));
    PageOfTab(boxes().size()).current_url = "http://127.0.0.1/x" + std::to_string(n);
    EXPECT_TRUE(platform_.PressKey(kInPage, WindowKey::kCtrlW));
  }
  int brought_back = 0;
  // The bound stops the loop once every stored close could have come back. The break ends it as
  // soon as Ctrl+Shift+T opens nothing.
  while (boxes().size() < 4 + static_cast<int>(ClosedTabs::kKept) + 5) {
    const int before = boxes().size();
    platform_.PressKey(kInPage, WindowKey::kCtrlShiftT);
    if (boxes().size() == before) break;
    ++brought_back;
  }
  // Only kKept tabs come back; the five extra closes were not kept.
  EXPECT_EQ(brought_back, static_cast<int>(ClosedTabs::kKept));
}

TEST_F(TabKeysTest, ALinkDroppedOnTheTabsOpensInANewTab) {
  // The dropped link opens in a fifth page tab, and that tab is shown.
  platform_.DropLinkOnTabs("http://127.0.0.1/dropped");
  ASSERT_EQ(boxes().size(), 5);
  EXPECT_EQ(PageOfTab(5).opens, (std::vector<std::string>{"http://127.0.0.1/dropped"}));
  EXPECT_EQ(tabs().CurrentTab(), 5);
}

TEST(TabStripMove, KeepsTheCurrentTabAndMovesTheOthersByOne) {
  struct Case {
    int from, to, current;
    std::vector<std::string> order;
    int current_after;
  };
  // The tabs are form, a, b, c and d at indices 0 to 4. Moving c from 3 to 1 while a is current
  // gives form, c, a, b, d, and the current index follows a to 2. Moving the current tab a from 1
  // to 3 takes the current index with it. A move to a tab's own place changes nothing.
  for (const Case& c : {Case{3, 1, 1, {"form", "c", "a", "b", "d"}, 2},
                        Case{1, 3, 1, {"form", "b", "c", "a", "d"}, 3},
                        Case{1, 3, 2, {"form", "b", "c", "a", "d"}, 1},
                        Case{4, 2, 4, {"form", "a", "d", "b", "c"}, 2},
                        Case{2, 2, 2, {"form", "a", "b", "c", "d"}, 2}}) {
    TabStrip strip({"form"});
    for (const char* caption : {"a", "b", "c", "d"}) strip.InsertTab(caption);
    strip.SetCurrentTab(c.current);
    int changes = 0;
    strip.set_current_tab_changed_handler([&] { ++changes; });
    EXPECT_TRUE(strip.MoveTab(c.from, c.to));
    std::vector<std::string> order;
    for (int i = 0; i < strip.TabCount(); ++i) order.push_back(strip.tab(i).caption);
    EXPECT_EQ(order, c.order) << c.from << " to " << c.to;
    EXPECT_EQ(strip.CurrentTab(), c.current_after) << c.from << " to " << c.to;
    // The current-tab event fires once, and only when the current index changed.
    EXPECT_EQ(changes, c.current_after != c.current ? 1 : 0);
  }
  TabStrip strip({"form"});
  strip.InsertTab("a");
  // Index 0 holds the form tab, which cannot be moved or replaced. With only tabs 0 and 1, index 2
  // is out of range.
  EXPECT_FALSE(strip.MoveTab(1, 0)) << "a form tab stays";
  EXPECT_FALSE(strip.MoveTab(1, 2)) << "out of range";
}

}  // namespace
}  // namespace tavern
