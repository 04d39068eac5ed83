// The tab keys and gestures on the real program, pressed through the X
// server: which tab each shows, closes or brings back, and where the focus
// goes, with the focus in a page, in the address box and in a page that
// takes every key it can.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gtk/page_input.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

// Takes every key it is given, as an editor or a game might.
constexpr const char* kTakerScript =
    "<script>window.taken = 0; document.addEventListener('keydown', e => {"
    " window.taken++; e.preventDefault(); }, true);</script>";

// Where the focus is when a tab key is pressed. kPageThatTakesKeys also makes OpenThree load
// /taker as the second tab, whose capturing keydown listener counts every key and calls
// preventDefault on it.
enum class Focus { kPage, kAddressBox, kPageThatTakesKeys };

class TabKeysOnGtk : public ProgramOnGtk {
 protected:
  // Each of /a, /b and /c gets a large paragraph with id text, which FocusOn clicks, and an input
  // with id field, which the restore test types into.
  void SetUp() override {
    for (const char* name : {"a", "b", "c"}) {
      server_.AddPage(std::string("/") + name, "text/html",
                      Page(name, std::string("<p id=text style=\"font-size:30px\">page ") + name +
                                     "</p><input id=field>"));
    }
    server_.AddPage("/taker", "text/html",
                    Page("taker", std::string(kTakerScript) +
                                      "<p id=text style=\"font-size:30px\">takes keys</p>"));
    // The home page is written before Start, so the program opens /a as tab 1 and typed addresses
    // become tabs 2 and 3.
    WriteHomePage(server_.Url("/a"));
    ASSERT_TRUE(Start());
  }

  // Three pages, the second shown: /b, or the page that takes keys.
  void OpenThree(bool second_takes_keys) {
    const std::string second = second_takes_keys ? "/taker" : "/b";
    OpenTyped(server_.Url(second));
    // Each tab is waited for, first to exist and then to finish loading, before the next address
    // is typed.
    ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
    ASSERT_TRUE(WaitLoaded(2, server_.Url(second)));
    OpenTyped(server_.Url("/c"));
    ASSERT_TRUE(WaitFor([&] { return boxes().size() == 3; }));
    ASSERT_TRUE(WaitLoaded(3, server_.Url("/c")));
    // Every table case starts from tab 2 shown, so "next" is 3 and "previous" is 1.
    ClickTab(2);
    ASSERT_TRUE(WaitFor([&] { return tabs().CurrentTab() == 2 && IsOnScreen(2); }));
  }
  // The address box takes the focus directly. A page gets it from a real click on its text
  // paragraph, which holds only once the view widget has GTK focus.
  void FocusOn(Focus focus) {
    if (focus == Focus::kAddressBox) {
      address_box().entry().grab_focus();
      return;
    }
    PageInput(ViewOfTab(2), [this](const std::string& s) {
      return RunScript(2, s);
    }).ClickElement("text");
    ASSERT_TRUE(WaitFor([&] { return gtk_widget_has_focus(GTK_WIDGET(ViewOfTab(2))); }));
  }
  // The widget the key is sent to; it must match where FocusOn put the focus, or the key reaches a
  // widget without focus.
  GtkWidget* Target(Focus focus) {
    return focus == Focus::kAddressBox ? GTK_WIDGET(address_box().entry().gobj())
                                       : GTK_WIDGET(ViewOfTab(2));
  }
};

// One row of the key table: the name becomes the test's name, and the key with its modifiers is
// pressed with the focus in `focus`.
struct TabKeyCase {
  const char* name;
  guint keyval;
  GdkModifierType modifiers;
  Focus focus;
  // The tab shown afterwards (the second was shown before).
  int shown;
};

class TabKeyTable : public TabKeysOnGtk, public ::testing::WithParamInterface<TabKeyCase> {};

// Waits until the named tab is current and on screen. It then syncs with tab 2's page process and
// drains the main loop before checking again, so a switch handled late, after the first match,
// still fails the test. The check of 3 boxes shows that no tab was opened or closed.
TEST_P(TabKeyTable, ShowsTheTabItNames) {
  const TabKeyCase& c = GetParam();
  OpenThree(c.focus == Focus::kPageThatTakesKeys);
  FocusOn(c.focus);
  PressKey(Target(c.focus), c.keyval, c.modifiers);
  EXPECT_TRUE(WaitFor([&] { return tabs().CurrentTab() == c.shown && IsOnScreen(c.shown); }))
      << "shown: " << tabs().CurrentTab();
  ASSERT_TRUE(SyncWithPage(2));
  DrainMainLoop();
  EXPECT_EQ(tabs().CurrentTab(), c.shown);
  EXPECT_EQ(boxes().size(), 3);
}

constexpr auto kCtrl = GDK_CONTROL_MASK;
// OR-ing the two masks gives an int, so it is cast back to GdkModifierType for the case's field.
constexpr auto kCtrlShift = GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK);

// From tab 2 of 3, Ctrl+Tab and Ctrl+Page_Down show 3, while Ctrl+Shift+Tab and Ctrl+Page_Up show
// 1. Ctrl+1 shows the first tab and Ctrl+9 the last, here 3. A page that takes keys does not stop
// the Tab and Page keys, but it does keep Ctrl+1, so tab 2 stays.
INSTANTIATE_TEST_SUITE_P(
    Keys, TabKeyTable,
    ::testing::Values(
        TabKeyCase{"CtrlTabInPage", GDK_KEY_Tab, kCtrl, Focus::kPage, 3},
        TabKeyCase{"CtrlTabInAddressBox", GDK_KEY_Tab, kCtrl, Focus::kAddressBox, 3},
        TabKeyCase{"CtrlTabInAPageThatTakesKeys", GDK_KEY_Tab, kCtrl, Focus::kPageThatTakesKeys, 3},
        TabKeyCase{"CtrlShiftTabInPage", GDK_KEY_Tab, kCtrlShift, Focus::kPage, 1},
        TabKeyCase{"CtrlShiftTabInAddressBox", GDK_KEY_Tab, kCtrlShift, Focus::kAddressBox, 1},
        TabKeyCase{"CtrlPageDownInPage", GDK_KEY_Page_Down, kCtrl, Focus::kPage, 3},
        TabKeyCase{"CtrlPageUpInAddressBox", GDK_KEY_Page_Up, kCtrl, Focus::kAddressBox, 1},
        TabKeyCase{"CtrlPageUpInAPageThatTakesKeys", GDK_KEY_Page_Up, kCtrl,
                   Focus::kPageThatTakesKeys, 1},
        TabKeyCase{"Ctrl1InPage", GDK_KEY_1, kCtrl, Focus::kPage, 1},
        TabKeyCase{"Ctrl9InAddressBox", GDK_KEY_9, kCtrl, Focus::kAddressBox, 3},
        // A page that takes the digits keeps them.
        TabKeyCase{"Ctrl1InAPageThatTakesKeys", GDK_KEY_1, kCtrl, Focus::kPageThatTakesKeys, 2}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(TabKeysOnGtk, CtrlWAndAMiddleClickCloseTabsAndCtrlShiftTBringsThemBackWithHistoryAndText) {
  OpenThree(false);
  // Tab 2 has history (/a before /b) and text typed into its field.
  PageOfTab(2).page()->Load(server_.Url("/a"));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/a")));
  PageOfTab(2).page()->Load(server_.Url("/b"));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/b")));
  // Clicking the field focuses it, so PageInput::Type's keys land there.
  PageInput(ViewOfTab(2), [this](const std::string& s) {
    return RunScript(2, s);
  }).ClickElement("field");
  PageInput::Type("half a post");
  ASSERT_TRUE(WaitFor(
      [&] { return RunScript(2, "document.getElementById('field').value") == "half a post"; }));
  // The test goes on only once the tab's session state holds the typed text; the text that comes
  // back on restore is checked against it.
  ASSERT_TRUE(WaitFor([&] {
    return PageOfTab(2).SessionState().find("half a post") != std::string::npos;
  })) << "the page keeps what was typed";

  // Ctrl+W closes tab 2 (/b); /c moves up to become tab 2.
  PressKey(GTK_WIDGET(ViewOfTab(2)), GDK_KEY_w, kCtrl);
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  EXPECT_EQ(PageOfTab(2).url(), server_.Url("/c"));
  // Middle-clicking tab 1 closes /a, which leaves /c alone as tab 1.
  ClickTab(1, 2);  // the middle button
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 1; }));
  EXPECT_EQ(PageOfTab(1).url(), server_.Url("/c"));

  // Back in the order closed, the latest first, each in its place.
  PressKey(GTK_WIDGET(ViewOfTab(1)), GDK_KEY_t, kCtrlShift);
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  ASSERT_TRUE(WaitLoaded(1, server_.Url("/a")));
  EXPECT_EQ(tabs().CurrentTab(), 1);
  // The second brings back /b at position 2, which pushes /c to 3, and /b's typed text and back
  // history come with it.
  PressKey(GTK_WIDGET(ViewOfTab(1)), GDK_KEY_t, kCtrlShift);
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 3; }));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/b")));
  EXPECT_EQ(PageOfTab(3).url(), server_.Url("/c"));
  EXPECT_TRUE(WaitFor([&] { return IsOnScreen(2); }));
  EXPECT_TRUE(WaitFor([&] {
    return RunScript(2, "document.getElementById('field').value") == "half a post";
  })) << "the typed text comes back";
  ASSERT_TRUE(PageOfTab(2).CanGoBack());
  PressKey(GTK_WIDGET(ViewOfTab(2)), GDK_KEY_Left, GDK_MOD1_MASK);
  EXPECT_TRUE(WaitLoaded(2, server_.Url("/a"))) << "its history comes back";
}

// From the page, each of Ctrl+L, Alt+D and Ctrl+T moves the focus to the address box with all of
// its text selected. F6 then moves the focus back and forth between the box and the page.
TEST_F(TabKeysOnGtk, TheAddressBoxKeysSelectItsTextAndF6GoesIntoThePage) {
  OpenThree(false);
  for (const auto& [keyval, modifiers] : std::vector<std::pair<guint, GdkModifierType>>{
           {GDK_KEY_l, kCtrl}, {GDK_KEY_d, GDK_MOD1_MASK}, {GDK_KEY_t, kCtrl}}) {
    FocusOn(Focus::kPage);
    PressKey(GTK_WIDGET(ViewOfTab(2)), keyval, modifiers);
    ASSERT_TRUE(WaitFor([&] { return address_box().entry().has_focus(); })) << keyval;
    // get_selection_bounds returns false when nothing is selected; all the text is selected when
    // the span equals the text's length.
    int start = 0, end = 0;
    EXPECT_TRUE(address_box().entry().get_selection_bounds(start, end));
    EXPECT_EQ(end - start, address_box().entry().get_text_length()) << "all selected";
  }
  EXPECT_EQ(boxes().size(), 3) << "Ctrl+T opens a tab only once an address is entered";
  PressKey(GTK_WIDGET(address_box().entry().gobj()), GDK_KEY_F6);
  EXPECT_TRUE(WaitFor([&] { return gtk_widget_has_focus(GTK_WIDGET(ViewOfTab(2))); }));
  PressKey(GTK_WIDGET(ViewOfTab(2)), GDK_KEY_F6);
  EXPECT_TRUE(WaitFor([&] { return address_box().entry().has_focus(); }));
}

// With only the home page open, Ctrl+= and Ctrl+- from the address box step tab 1's font size: 3
// after one step up, 1 after two steps down, and 2 after Ctrl+0.
TEST_F(TabKeysOnGtk, CtrlPlusMinusAndZeroStepTheTextSize) {
  FocusOn(Focus::kAddressBox);
  PressKey(GTK_WIDGET(address_box().entry().gobj()), GDK_KEY_equal, kCtrl);
  EXPECT_TRUE(WaitFor([&] { return PageOfTab(1).FontSize() == 3; }));
  PressKey(GTK_WIDGET(address_box().entry().gobj()), GDK_KEY_minus, kCtrl);
  PressKey(GTK_WIDGET(address_box().entry().gobj()), GDK_KEY_minus, kCtrl);
  EXPECT_TRUE(WaitFor([&] { return PageOfTab(1).FontSize() == 1; }));
  PressKey(GTK_WIDGET(address_box().entry().gobj()), GDK_KEY_0, kCtrl);
  EXPECT_TRUE(WaitFor([&] { return PageOfTab(1).FontSize() == 2; }));
}

}  // namespace
}  // namespace tavern::testing
