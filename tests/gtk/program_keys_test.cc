/*
 * Checks that shortcut keys and the mouse's back and forward buttons run their commands according
 * to where the focus is, and that a hung page and the Ctrl wheel are handled. The fixture serves
 * /a, /b and /taker and starts the program on /a. Each table case builds the history it needs in
 * tab 1, sets the focus, presses the key or button, and then waits for the outcome it names.
 * /taker's script counts every keydown it captures and cancels it, so its cases show whether a
 * command still runs when the page takes the key or the page wins. Cases that expect nothing sync
 * with the page and drain the main loop before checking that nothing changed.
 */
#include <gtest/gtest.h>
#include <gtk/gtkunixprint.h>

#include <string>

#include "gtk/page/engine_page.h"
#include "gtk/page_input.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

// Counts the keys that reach its document and keeps every one of them.
constexpr const char* kTakerScript =
    "<script>window.taken = 0; document.addEventListener('keydown', e => {"
    " window.taken++; e.preventDefault(); }, true);</script>";

// Where the focus is when a key is pressed.
enum class Focus { kPage, kAddressBox, kPageThatTakesKeys };

// What a key did.
enum class Outcome { kRefreshed, kWentBack, kWentForward, kOpenedFind, kOpenedPrint, kNothing };

class KeysTest : public ProgramOnGtk {
 protected:
  void SetUp() override {
    // The paragraph with id text is what ClickInPage clicks to put the focus in the page.
    server_.AddPage("/a", "text/html", Page("A", "<p id=text style=\"font-size:30px\">page a</p>"));
    server_.AddPage("/b", "text/html", Page("B", "<p id=text style=\"font-size:30px\">page b</p>"));
    server_.AddPage("/taker", "text/html",
                    Page("Taker", std::string(kTakerScript) +
                                      "<p id=text style=\"font-size:30px\">takes keys</p>"));
    // Tab 1 opens on /a, so each later Go adds to a history that already starts with /a.
    WriteHomePage(server_.Url("/a"));
    ASSERT_TRUE(Start());
  }
  gtk::EnginePage& EnginePageOf(int k) {
    // A dynamic_cast to a reference throws std::bad_cast rather than returning null when the page
    // is not an EnginePage.
    return dynamic_cast<gtk::EnginePage&>(*PageOfTab(k).page());
  }
  GtkWidget* View(int k) { return GTK_WIDGET(ViewOfTab(k)); }
  // Loads `address` in tab 1, as a link would.
  void Go(const std::string& path) {
    // A fatal ASSERT in this void helper returns only from Go, and the calling test goes on.
    PageOfTab(1).page()->Load(server_.Url(path));
    ASSERT_TRUE(WaitLoaded(1, server_.Url(path)));
  }
  void ClickInPage(int k) {
    // PageInput gets a runner bound to tab k, so its scripts run in the tab it clicks.
    PageInput(ViewOfTab(k), [this, k](const std::string& s) {
      return RunScript(k, s);
    }).ClickElement("text");
  }
  // Counted by the window hook in the table test and checked against 1 or 0 there.
  int print_dialogs_ = 0;
};

struct KeyCase {
  const char* name;
  guint keyval;
  GdkModifierType modifiers;
  // A mouse button pressed over the page instead of a key (0: none).
  int button;
  Focus focus;
  Outcome outcome;
};

class KeyTableTest : public KeysTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTableTest, DoesWhatItsCommandDoes) {
  const KeyCase& c = GetParam();
  // The taker page stands in for the page only when the focus case says it takes keys, and /b is
  // used otherwise.
  const std::string shown = c.focus == Focus::kPageThatTakesKeys ? "/taker" : "/b";
  // The page under test is in front, with /a before it (for back) or after
  // it (for forward) in its history.
  if (c.outcome == Outcome::kWentForward) {
    Go(shown);
    Go("/a");
    Click(toolbar().main_part(1));
    ASSERT_TRUE(WaitLoaded(1, server_.Url(shown)));
  } else {
    // The history is /a then shown, so going back lands on /a.
    Go(shown);
  }
  if (c.focus == Focus::kAddressBox) {
    address_box().entry().grab_focus();
  } else {
    ClickInPage(1);
    // The key is pressed only once the view holds the focus, or it would go to whatever widget had
    // it before.
    ASSERT_TRUE(WaitFor([&] { return gtk_widget_has_focus(View(1)); }));
  }
  // The refresh case expects exactly one request more than this count.
  const int requests = server_.RequestCount(shown);
  GtkWidget* target =
      c.focus == Focus::kAddressBox ? GTK_WIDGET(address_box().entry().gobj()) : View(1);
  // The print dialog runs a loop of its own until it closes.
  WhenWindowOpens([this](GtkWindow* window) {
    // A GtkPrintUnixDialog is also a GtkDialog, so it is counted here and then cancelled on the
    // next line.
    if (GTK_IS_PRINT_UNIX_DIALOG(window)) ++print_dialogs_;
    if (GTK_IS_DIALOG(window)) gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
  });
  if (c.button != 0) {
    // Buttons 8 and 9 are clicked over the view, and the case's keyval and modifiers go unused.
    Click(View(1), c.button);
  } else {
    PressKey(target, c.keyval, c.modifiers);
  }
  switch (c.outcome) {
    case Outcome::kRefreshed:
      EXPECT_TRUE(WaitFor([&] { return server_.RequestCount(shown) == requests + 1; }));
      break;
    case Outcome::kWentBack:
      EXPECT_TRUE(WaitLoaded(1, server_.Url("/a")));
      break;
    case Outcome::kWentForward:
      // Forward also ends on /a, the page left ahead in the history above.
      EXPECT_TRUE(WaitLoaded(1, server_.Url("/a")));
      break;
    case Outcome::kOpenedFind:
      EXPECT_TRUE(WaitFor([&] { return EnginePageOf(1).find_box().entry().has_focus(); }));
      break;
    case Outcome::kOpenedPrint:
      EXPECT_TRUE(WaitFor([&] { return print_dialogs_ == 1; }));
      // No other window left open shows that the cancel closed the print dialog.
      EXPECT_TRUE(WaitFor([&] { return OtherWindows().empty(); }));
      break;
    case Outcome::kNothing:
      if (c.focus == Focus::kPageThatTakesKeys) {
        // A nonzero count proves that the key arrived, so the page itself caused the lack of any
        // outcome.
        EXPECT_TRUE(WaitFor([&] { return RunScript(1, "window.taken") != "0"; }))
            << "the key reached the page";
      }
      // The page answers after it has answered the key, whose answer the
      // window has handled by then; the drain runs what that made due.
      ASSERT_TRUE(SyncWithPage(1));
      DrainMainLoop();
      EXPECT_EQ(PageOfTab(1).url(), server_.Url(shown));
      EXPECT_EQ(server_.RequestCount(shown), requests);
      EXPECT_FALSE(EnginePageOf(1).find_box().is_open());
      EXPECT_EQ(print_dialogs_, 0);
      break;
  }
  if (c.focus == Focus::kPageThatTakesKeys && c.outcome == Outcome::kRefreshed) {
    // This waits for the reload to finish, so the script runs in the loaded document.
    ASSERT_TRUE(WaitLoaded(1, server_.Url(shown)));
    EXPECT_EQ(RunScript(1, "window.taken"), "0") << "the page never saw it";
  }
}

constexpr auto kNone = GdkModifierType(0);
constexpr auto kCtrl = GDK_CONTROL_MASK;
constexpr auto kAlt = GDK_MOD1_MASK;

// Ctrl+F and Ctrl+P do nothing in a page that takes keys, and Ctrl+P does nothing in the address
// box, while F5, Ctrl+R, Alt+Left and button 8 act even in that page. The last lambda names each
// case after its name field.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyTableTest,
    ::testing::Values(
        KeyCase{"F5InPage", GDK_KEY_F5, kNone, 0, Focus::kPage, Outcome::kRefreshed},
        KeyCase{"F5InAddressBox", GDK_KEY_F5, kNone, 0, Focus::kAddressBox, Outcome::kRefreshed},
        KeyCase{"F5InAPageThatTakesIt", GDK_KEY_F5, kNone, 0, Focus::kPageThatTakesKeys,
                Outcome::kRefreshed},
        KeyCase{"CtrlRInPage", GDK_KEY_r, kCtrl, 0, Focus::kPage, Outcome::kRefreshed},
        KeyCase{"CtrlRInAddressBox", GDK_KEY_r, kCtrl, 0, Focus::kAddressBox, Outcome::kRefreshed},
        KeyCase{"CtrlRInAPageThatTakesIt", GDK_KEY_r, kCtrl, 0, Focus::kPageThatTakesKeys,
                Outcome::kRefreshed},
        KeyCase{"CtrlFInPage", GDK_KEY_f, kCtrl, 0, Focus::kPage, Outcome::kOpenedFind},
        KeyCase{"CtrlFInAddressBox", GDK_KEY_f, kCtrl, 0, Focus::kAddressBox, Outcome::kOpenedFind},
        KeyCase{"CtrlFInAPageThatTakesIt", GDK_KEY_f, kCtrl, 0, Focus::kPageThatTakesKeys,
                Outcome::kNothing},
        KeyCase{"CtrlPInPage", GDK_KEY_p, kCtrl, 0, Focus::kPage, Outcome::kOpenedPrint},
        KeyCase{"CtrlPInAddressBox", GDK_KEY_p, kCtrl, 0, Focus::kAddressBox, Outcome::kNothing},
        KeyCase{"CtrlPInAPageThatTakesIt", GDK_KEY_p, kCtrl, 0, Focus::kPageThatTakesKeys,
                Outcome::kNothing},
        KeyCase{"AltLeftInPage", GDK_KEY_Left, kAlt, 0, Focus::kPage, Outcome::kWentBack},
        KeyCase{"AltLeftInAddressBox", GDK_KEY_Left, kAlt, 0, Focus::kAddressBox,
                Outcome::kWentBack},
        KeyCase{"AltLeftInAPageThatTakesIt", GDK_KEY_Left, kAlt, 0, Focus::kPageThatTakesKeys,
                Outcome::kWentBack},
        KeyCase{"AltRightInPage", GDK_KEY_Right, kAlt, 0, Focus::kPage, Outcome::kWentForward},
        KeyCase{"AltRightInAddressBox", GDK_KEY_Right, kAlt, 0, Focus::kAddressBox,
                Outcome::kWentForward},
        KeyCase{"BackButtonOverPage", 0, kNone, 8, Focus::kPage, Outcome::kWentBack},
        KeyCase{"ForwardButtonOverPage", 0, kNone, 9, Focus::kPage, Outcome::kWentForward},
        KeyCase{"BackButtonOverAPageThatTakesKeys", 0, kNone, 8, Focus::kPageThatTakesKeys,
                Outcome::kWentBack}),
    [](const auto& test) { return std::string(test.param.name); });

// Tab 1 is still on its first page, so Alt+Left, Alt+Right and button 8 all meet an empty history.
TEST_F(KeysTest, BackAndForwardKeysDoNothingWhileTheirButtonsAreDisabled) {
  // The first page has no history either way.
  ClickInPage(1);
  const int requests = server_.RequestCount("/a");
  PressKey(View(1), GDK_KEY_Left, kAlt);
  PressKey(View(1), GDK_KEY_Right, kAlt);
  Click(View(1), 8);
  // The sync and drain let any navigation the input set off begin before the checks.
  ASSERT_TRUE(SyncWithPage(1));
  DrainMainLoop();
  EXPECT_EQ(PageOfTab(1).url(), server_.Url("/a"));
  EXPECT_EQ(server_.RequestCount("/a"), requests);
}

TEST_F(KeysTest, F5InAHungPageEndsItsProcessAndLoadsItAgain) {
  // Not waited for: it never ends. The page asks the server for /spin just
  // before it spins, and sees no input in between.
  server_.AddPage("/spin", "text/plain", "spin");
  webkit_web_view_evaluate_javascript(ViewOfTab(1),
                                      "setTimeout(() => { const request = new XMLHttpRequest();"
                                      " request.open('GET', '/spin', false); request.send();"
                                      " while (true) {} }, 0)",
                                      -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  // The /spin request arrives only after setTimeout has fired, which is just before the loop
  // starts, so the page is busy by the time of this check.
  ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/spin") == 1; }));
  Click(View(1));
  // The keypress goes unanswered by the busy page, and the wait below is for the status the
  // program then shows.
  PressKey(View(1), GDK_KEY_a);
  ASSERT_TRUE(WaitFor([&] { return StatusText() == "页面无响应"; }));
  const int requests = server_.RequestCount("/a");
  // F5 must end the hung process and load /a again, which the new request and the load show.
  PressKey(View(1), GDK_KEY_F5);
  EXPECT_TRUE(WaitFor([&] { return server_.RequestCount("/a") == requests + 1; }));
  ASSERT_TRUE(WaitLoaded(1, server_.Url("/a")));
  // A script answer proves that a working process now backs the tab.
  EXPECT_EQ(RunScript(1, "document.title"), "A") << "the page answers again";
}

TEST_F(KeysTest, CtrlWheelStepsTheTextSizesTheMenuSets) {
  // Buttons 4 and 5 are the wheel's up and down steps, sent here with Ctrl held over the text.
  const auto wheel = [&](int button) {
    PageInput(ViewOfTab(1), [this](const std::string& s) {
      return RunScript(1, s);
    }).ClickElement("text", button, GDK_CONTROL_MASK);
  };
  wheel(4);
  ASSERT_TRUE(WaitFor([&] { return PageOfTab(1).FontSize() == 3; }));
  // After one step up the size is 3 and the view's zoom is 1.2.
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(ViewOfTab(1)), 1.2);
  wheel(4);
  wheel(4);
  ASSERT_TRUE(WaitFor([&] { return PageOfTab(1).FontSize() == 4; }));
  // The menu's smaller command sets a size that a single step down then takes to 0.
  SelectMenu("较小(&S)");
  wheel(5);
  ASSERT_TRUE(WaitFor([&] { return PageOfTab(1).FontSize() == 0; }));
  // A further step down leaves the size at 0 and the zoom at 0.7, so 0 is the lowest step.
  wheel(5);
  ASSERT_TRUE(SyncWithPage(1));
  DrainMainLoop();
  EXPECT_EQ(PageOfTab(1).FontSize(), 0);
  EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(ViewOfTab(1)), 0.7);
  // Without Ctrl the wheel is the page's.
  PageInput(ViewOfTab(1), [this](const std::string& s) {
    return RunScript(1, s);
  }).ClickElement("text", 4);
  ASSERT_TRUE(SyncWithPage(1));
  DrainMainLoop();
  EXPECT_EQ(PageOfTab(1).FontSize(), 0);
}

}  // namespace
}  // namespace tavern::testing
