/*
 * Checks that a page gets the pointer only after a click on its board, with a notice, and loses it
 * on Esc (even while its script hangs), on a switch to another tab or on leaving the page, while a
 * request with no click is refused, as is geolocation. The fixture serves the board pages, and the
 * helpers reach each tab through its view and scripts run on that same tab. PointerIsFree judges
 * the grab from outside the program, through a second X connection.
 */
#include <gtest/gtest.h>

#include "gtk/page/engine_page.h"
#include "gtk/page_input.h"
#include "gtk/program_fixture.h"

// After gtkmm's headers, whose names Xlib's macros would replace.
#include <X11/Xlib.h>

namespace tavern::testing {
namespace {

// A game's page: a click on its board asks for the pointer. `locked`
// follows what the page was told; `errors` counts refusals.
std::string BoardPage() {
  return Page("Board",
              "<div id=board style=\"width:400px;height:300px;background:#363\"></div>"
              "<script>var locked = false, errors = 0;"
              "document.getElementById('board').onclick ="
              " () => document.getElementById('board').requestPointerLock();"
              "document.addEventListener('pointerlockchange',"
              " () => locked = document.pointerLockElement !== null);"
              "document.addEventListener('pointerlockerror', () => ++errors);</script>");
}

// Whether another program could take the pointer now: no window holds it.
bool PointerIsFree() {
  // A connection of its own, apart from the program's, so its grab competes with the program's
  // window; if the display cannot be opened the pointer counts as not free.
  Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) return false;
  // XGrabPointer returns GrabSuccess only when no other client holds an active pointer grab, so
  // success means the program holds none.
  const int result = XGrabPointer(other, DefaultRootWindow(other), False, ButtonPressMask,
                                  GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  // Released whatever the result, so the probe itself never keeps the pointer.
  XUngrabPointer(other, CurrentTime);
  XCloseDisplay(other);
  return result == GrabSuccess;
}

class PointerLockTest : public ProgramOnGtk {
 protected:
  void SetUp() override {
    server_.AddPage("/board", "text/html", BoardPage());
    // The board page plus an onload request made without any click, which the test expects to end
    // in one pointerlockerror.
    server_.AddPage("/asks-unasked", "text/html",
                    BoardPage() +
                        "<script>onload = () => document.getElementById('board')"
                        ".requestPointerLock()</script>");
    server_.AddPage("/other", "text/html", Page("Other", "<p>other</p>"));
    // Its request count tells the test the page has reached the synchronous request it sends just
    // before it loops forever.
    server_.AddPage("/spin", "text/plain", "spin");
    WriteHomePage(server_.Url("/board"));
    ASSERT_TRUE(Start());
  }

  PageInput Input(int k) {
    return PageInput(ViewOfTab(k), [this, k](const std::string& s) { return RunScript(k, s); });
  }
  // Reads the document's lock state directly, whereas the page's `locked` variable follows only
  // the pointerlockchange events.
  bool Locked(int k) { return RunScript(k, "document.pointerLockElement !== null") == "true"; }
  // Needs tab `k` to have a page that is an EnginePage; the cast of the reference throws
  // otherwise.
  gtk::PageNotice& Notice(int k) {
    return dynamic_cast<gtk::EnginePage&>(*PageOfTab(k).page()).notice();
  }
  void ClickBoardAndWaitForTheLock() {
    Input(1).ClickElement("board");
    ASSERT_TRUE(WaitFor([&] { return Locked(1); })) << "the page did not get the pointer";
  }
};

TEST_F(PointerLockTest, APageGetsThePointerAfterAClickWithANoticeAndEscGivesItBack) {
  ClickBoardAndWaitForTheLock();
  EXPECT_TRUE(Notice(1).is_shown());
  EXPECT_EQ(Notice(1).text(), "按 Esc 键释放鼠标指针");
  PageInput::Press(GDK_KEY_Escape);
  EXPECT_TRUE(WaitFor([&] { return !Locked(1); }));
  EXPECT_NE(platform_->window(1), nullptr) << "Esc closed the window";
  EXPECT_FALSE(Notice(1).is_shown());
}

TEST_F(PointerLockTest, EscGivesThePointerBackFromAPageThatHangs) {
  ClickBoardAndWaitForTheLock();
  // The lock shows as a real pointer grab to other clients, so a free pointer afterwards proves
  // the program, not the page, let go.
  ASSERT_FALSE(PointerIsFree());
  // The page asks the server for /spin just before it spins.
  webkit_web_view_evaluate_javascript(ViewOfTab(1),
                                      "setTimeout(() => { const request = new XMLHttpRequest();"
                                      " request.open('GET', '/spin', false); request.send();"
                                      " while (true) {} }, 0)",
                                      -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  // Once the request arrives the page's loop has begun, so no page script can answer the Esc.
  ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/spin") == 1; }));
  PageInput::Press(GDK_KEY_Escape);
  EXPECT_TRUE(WaitFor([&] { return PointerIsFree(); }));
  EXPECT_NE(platform_->window(1), nullptr);
  // Ends the spinning web process so it does not outlive the test.
  webkit_web_view_terminate_web_process(ViewOfTab(1));
}

TEST_F(PointerLockTest, AfterEscThePageNeedsAnotherClick) {
  ClickBoardAndWaitForTheLock();
  PageInput::Press(GDK_KEY_Escape);
  ASSERT_TRUE(WaitFor([&] { return !Locked(1); }));
  // Cleared so the wait below counts only the refusal of the scripted request.
  RunScript(1, "errors = 0; 1");
  // Not a click: a script's ask, as a page that takes the pointer back at once.
  ASSERT_EQ(RunScript(1,
                      "setTimeout(() => document.getElementById('board')"
                      ".requestPointerLock(), 0); 1"),
            "1");
  EXPECT_TRUE(WaitFor([&] { return RunScript(1, "errors") == "1"; }));
  EXPECT_FALSE(Locked(1));
}

TEST_F(PointerLockTest, APageThatAsksWithoutAClickIsRefused) {
  OpenTyped(server_.Url("/asks-unasked"));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/asks-unasked")));
  EXPECT_TRUE(WaitFor([&] { return RunScript(2, "errors") == "1"; }));
  EXPECT_FALSE(Locked(2));
}

TEST_F(PointerLockTest, ShowingAnotherTabGivesThePointerBack) {
  OpenTyped(server_.Url("/other"));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  // Opening /other brought tab 2 to the front; the board lives in tab 1.
  tabs().SetCurrentTab(1);
  ASSERT_TRUE(WaitFor([&] { return FrontTab() == 1; }));
  ClickBoardAndWaitForTheLock();
  tabs().SetCurrentTab(2);
  EXPECT_TRUE(WaitFor([&] { return !Locked(1); }));
  // The page was also told through pointerlockchange, not only stripped of the lock.
  EXPECT_EQ(RunScript(1, "locked"), "false");
}

TEST_F(PointerLockTest, LeavingThePageGivesThePointerBack) {
  ClickBoardAndWaitForTheLock();
  RunScript(1, "location.href = '" + server_.Url("/other") + "'; 1");
  ASSERT_TRUE(WaitLoaded(1, server_.Url("/other")));
  EXPECT_FALSE(Locked(1));
}

// The other questions of the engine stay refused.
struct Refused {
  const char* name;
  const char* script;  // sets `answer`
  const char* answer;
};

// Names each case by `name` in the output of a failure.
void PrintTo(const Refused& refused, std::ostream* out) { *out << refused.name; }

class OtherPermissionsTest : public PointerLockTest,
                             public ::testing::WithParamInterface<Refused> {};

TEST_P(OtherPermissionsTest, AreRefused) {
  const Refused& c = GetParam();
  // `answer` is declared empty before the script, whose callback sets it later, so the wait always
  // compares a defined value.
  RunScript(1, std::string("var answer = ''; ") + c.script + "; 1");
  EXPECT_TRUE(WaitFor([&] { return RunScript(1, "answer") == c.answer; }))
      << RunScript(1, "answer");
}

// Each case's name becomes its test name's suffix; error code 1 in the Geolocation API means
// permission denied.
INSTANTIATE_TEST_SUITE_P(Cases, OtherPermissionsTest,
                         // Notifications are asked for (program_notifications_test.cc).
                         ::testing::Values(Refused{
                             "Geolocation",
                             "navigator.geolocation.getCurrentPosition(() => answer = 'given',"
                             " e => answer = 'error ' + e.code)",
                             "error 1"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tavern::testing
