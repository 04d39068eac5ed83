/*
 * Presses window keys through the fake platform and checks which page command, if any, reaches the
 * shown page. Each test starts with two pages open, tab 1 shown, every toolbar button enabled and
 * both command logs empty. The parameterized cases vary the key, which control has the focus, and
 * whether the page's script takes the key first. Further tests cover keys whose Back or Forward
 * button is disabled, the page's history state, Ctrl+wheel text-size steps, and keys pressed with
 * no page open.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "browsing/main_window_definition.h"
#include "components/toolbar.h"
#include "components/web_view.h"
#include "core/case_name.h"
#include "core/program_fixture.h"

namespace tavern {
namespace {

constexpr const char* kInPage = kPageTemplateName;
constexpr const char* kInAddressBox = kAddressBoxName;
// Focus on none of the named controls.
constexpr const char* kElsewhere = "";

class KeyCommandsTest : public ProgramTest {
 protected:
  void SetUp() override {
    // The config is written before Start() so the first page opens at this home page. Opening a
    // typed address and then clicking tab 1 leaves the typed page behind the shown one.
    WriteConfig("[主页]\r\nhomepage=http://127.0.0.1/home\r\n");
    Start();
    OpenTyped("http://127.0.0.1/second");
    platform_.ClickTab(1);
    platform_.ToolbarOf().states.assign(8, 0);  // every button clickable
    // The logs are cleared so that commands run during start and opening do not count in the
    // expectations.
    for (int k = 1; k <= boxes().size(); ++k) PageOfTab(k).commands.clear();
  }
};

// The name becomes the test's name through CaseName(). The focus is the control name given to
// PressKey.
struct KeyCase {
  const char* name;
  WindowKey key;
  const char* focus;
  // Whether the control with the focus (a page's script) takes the key.
  bool control_takes;
  // The command the current page runs; nothing when nullopt.
  std::optional<int> command;
};

class KeyTest : public KeyCommandsTest, public ::testing::WithParamInterface<KeyCase> {};

// PressKey must report the key as used exactly when a command ran, and the page in tab 2 must
// never get one.
TEST_P(KeyTest, RunsItsCommandOnTheCurrentPageWhereItReaches) {
  const KeyCase& c = GetParam();
  const bool used = platform_.PressKey(c.focus, c.key, c.control_takes);
  std::vector<int> expected;
  if (c.command) expected.push_back(*c.command);
  EXPECT_EQ(PageOfTab(1).commands, expected);
  EXPECT_TRUE(PageOfTab(2).commands.empty()) << "a page behind runs nothing";
  EXPECT_EQ(used, c.command.has_value());
}

// Refresh and Back/Forward run even when the page's script takes the key. Find runs only if the
// page leaves the key to the window, and from the page or the address box, not from elsewhere.
// Print runs only from the page itself, and only when the script does not take it.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTest,
    ::testing::Values(
        KeyCase{"F5InPage", WindowKey::kF5, kInPage, false, kRefresh},
        KeyCase{"F5InAddressBox", WindowKey::kF5, kInAddressBox, false, kRefresh},
        KeyCase{"F5Elsewhere", WindowKey::kF5, kElsewhere, false, kRefresh},
        KeyCase{"F5InAPageThatTakesIt", WindowKey::kF5, kInPage, true, kRefresh},
        KeyCase{"CtrlRInPage", WindowKey::kCtrlR, kInPage, false, kRefresh},
        KeyCase{"CtrlRInAPageThatTakesIt", WindowKey::kCtrlR, kInPage, true, kRefresh},
        KeyCase{"CtrlRInAddressBox", WindowKey::kCtrlR, kInAddressBox, false, kRefresh},
        KeyCase{"CtrlFInPage", WindowKey::kCtrlF, kInPage, false, kFind},
        KeyCase{"CtrlFInAddressBox", WindowKey::kCtrlF, kInAddressBox, false, kFind},
        KeyCase{"CtrlFElsewhere", WindowKey::kCtrlF, kElsewhere, false, std::nullopt},
        KeyCase{"CtrlFInAPageThatTakesIt", WindowKey::kCtrlF, kInPage, true, std::nullopt},
        KeyCase{"CtrlPInPage", WindowKey::kCtrlP, kInPage, false, kPrint},
        KeyCase{"CtrlPInAddressBox", WindowKey::kCtrlP, kInAddressBox, false, std::nullopt},
        KeyCase{"CtrlPInAPageThatTakesIt", WindowKey::kCtrlP, kInPage, true, std::nullopt},
        KeyCase{"AltLeftInPage", WindowKey::kAltLeft, kInPage, false, kGoBack},
        KeyCase{"AltLeftInAddressBox", WindowKey::kAltLeft, kInAddressBox, false, kGoBack},
        KeyCase{"AltLeftInAPageThatTakesIt", WindowKey::kAltLeft, kInPage, true, kGoBack},
        KeyCase{"AltRightInPage", WindowKey::kAltRight, kInPage, false, kGoForward},
        KeyCase{"AltRightInAddressBox", WindowKey::kAltRight, kInAddressBox, false, kGoForward},
        KeyCase{"BackButtonOverPage", WindowKey::kBackButton, kInPage, false, kGoBack},
        KeyCase{"ForwardButtonOverPage", WindowKey::kForwardButton, kInPage, false, kGoForward}),
    CaseName());

struct DisabledCase {
  const char* name;
  WindowKey key;
  int button;
};

class DisabledButtonKeyTest : public KeyCommandsTest,
                              public ::testing::WithParamInterface<DisabledCase> {};

// With the matching toolbar button disabled, the key is still reported as used, so it goes no
// further, yet no command reaches the page.
TEST_P(DisabledButtonKeyTest, DoesNothingWhileItsButtonIsDisabled) {
  platform_.ToolbarOf().AddButtonState(GetParam().button, kButtonDisabled);
  EXPECT_TRUE(platform_.PressKey(kInPage, GetParam().key)) << "the key stays the window's";
  EXPECT_TRUE(PageOfTab(1).commands.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DisabledButtonKeyTest,
    ::testing::Values(DisabledCase{"AltLeft", WindowKey::kAltLeft, kBackButton},
                      DisabledCase{"BackButton", WindowKey::kBackButton, kBackButton},
                      DisabledCase{"AltRight", WindowKey::kAltRight, kForwardButton},
                      DisabledCase{"ForwardButton", WindowKey::kForwardButton, kForwardButton}),
    CaseName());

// The page's back-navigation state is switched off and then on, and Alt+Left runs only while it is
// on.
TEST_F(KeyCommandsTest, BackAndForwardFollowThePagesHistory) {
  // The toolbar's buttons follow the shown page's history, and so do the keys.
  platform_.RaiseCommandState(boxes().at(1), kNavigateBack, false);
  platform_.PressKey(kInPage, WindowKey::kAltLeft);
  EXPECT_TRUE(PageOfTab(1).commands.empty());
  platform_.RaiseCommandState(boxes().at(1), kNavigateBack, true);
  platform_.PressKey(kInPage, WindowKey::kAltLeft);
  EXPECT_EQ(PageOfTab(1).commands, std::vector<int>{kGoBack});
}

// From size 2, three wheel-up steps give 3, 4, 4, so 4 is the ceiling. After the menu item picks a
// size, one wheel-down step goes from that size to 0 and a second stays at 0, while tab 2 keeps
// its 2.
TEST_F(KeyCommandsTest, CtrlWheelStepsThroughTheMenusTextSizes) {
  std::vector<int> sizes;
  for (int step = 0; step < 3; ++step) {
    platform_.PressKey(kInPage, WindowKey::kCtrlWheelUp);
    sizes.push_back(PageOfTab(1).FontSize());
  }
  EXPECT_EQ(sizes, (std::vector<int>{3, 4, 4})) << "it stops at the largest";
  Select("较小(&S)");
  platform_.PressKey(kInPage, WindowKey::kCtrlWheelDown);
  EXPECT_EQ(PageOfTab(1).FontSize(), 0) << "the wheel goes on from the size the menu set";
  platform_.PressKey(kInPage, WindowKey::kCtrlWheelDown);
  EXPECT_EQ(PageOfTab(1).FontSize(), 0) << "it stops at the smallest";
  EXPECT_EQ(PageOfTab(2).FontSize(), 2) << "a page behind keeps its size";
}

TEST_F(KeyCommandsTest, CtrlWheelIsOnlyThePagesUnderThePointer) {
  // With the pointer over the address box, the key is not used and the page keeps size 2.
  EXPECT_FALSE(platform_.PressKey(kInAddressBox, WindowKey::kCtrlWheelUp));
  EXPECT_EQ(PageOfTab(1).FontSize(), 2);
}

// Every page is closed, then keys are pressed with the focus elsewhere and in the address box. No
// message box may appear and no exit code may be set, so a key must not look up a page that is
// gone.
TEST_F(KeyCommandsTest, KeysDoNothingWithNoPageOpen) {
  while (!boxes().empty()) Select("关闭当前页");
  for (const WindowKey key : {WindowKey::kF5, WindowKey::kCtrlF, WindowKey::kCtrlP,
                              WindowKey::kAltLeft, WindowKey::kCtrlWheelUp}) {
    platform_.PressKey(kElsewhere, key);
    platform_.PressKey(kInAddressBox, key);
  }
  EXPECT_TRUE(platform_.message_boxes.empty());
  EXPECT_EQ(platform_.exit_code, std::nullopt);
}

}  // namespace
}  // namespace tavern
