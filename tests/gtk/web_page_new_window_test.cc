// Pages that ask for a new window: the address the event carries, the
// answer false keeping the engine's window away, and scripts that try to
// open windows on their own.
#include <gtest/gtest.h>

#include "gtk/local_server.h"
#include "gtk/web_page_fixture.h"

namespace tavern::testing {
namespace {

// Two ways a click asks for a new window: a link with target _blank to /target, and a button whose
// onclick calls window.open('/opened'). The parameterized cases click each one by script.
constexpr char kOpener[] = R"html(<!DOCTYPE html><html><head><meta charset="utf-8">
<title>opener</title></head><body>
<a id="blank" href="/target" target="_blank">new window</a>
<button id="open" onclick="window.open('/opened')">open</button>
</body></html>)html";

// Opens a window as soon as it loads, with no user gesture, then tells so
// in its title.
constexpr char kOpensByItself[] = R"html(<!DOCTYPE html><html><head><meta charset="utf-8">
<title>loading</title></head><body><script>
window.addEventListener('load', () => setTimeout(() => {
  const opened = window.open('/auto');
  document.title = opened ? 'opened' : 'blocked';
}, 0));
</script></body></html>)html";

// One small page is served for /target, /opened and /auto alike, so each path's request count
// alone shows whether a window ever fetched it.
constexpr char kTarget[] = "<html><head><title>target</title></head><body>t</body></html>";

class WebPageNewWindowTest : public ::testing::Test {
 protected:
  // Each test starts with /opener loaded and the event log emptied, so kNewWindow counts only see
  // what the test itself triggers.
  void SetUp() override {
    ASSERT_TRUE(server_.ok());
    server_.AddPage("/opener", "text/html", kOpener);
    server_.AddPage("/by-itself", "text/html", kOpensByItself);
    for (const char* path : {"/target", "/opened", "/auto"}) {
      server_.AddPage(path, "text/html", kTarget);
    }
    ASSERT_TRUE(LoadAndWait(page_, server_.Url("/opener")));
    page_.ClearEvents();
  }

  LocalServer server_;
  RecordedPage page_;
};

// name labels the instantiated test and, through PrintTo, the failure output. script runs in the
// opener. path is the address the new window should ask for.
struct NewWindowCase {
  const char* name;
  const char* script;
  const char* path;
  friend void PrintTo(const NewWindowCase& c, std::ostream* out) { *out << c.name; }
};

class WebPageNewWindowRequestTest : public WebPageNewWindowTest,
                                    public ::testing::WithParamInterface<NewWindowCase> {};

// The handler answers false for every address. The event's url must then equal the server URL of
// the case's path, and the status text must stay empty.
TEST_P(WebPageNewWindowRequestTest, FalseOpensNoWindowAndTheEventCarriesTheAddress) {
  page_.answer_new_window = [](const std::string&) -> HandlerResult { return false; };
  const std::vector<GtkWindow*> before = Toplevels();
  RunScript(page_.view(), GetParam().script);
  ASSERT_TRUE(WaitUntil([&] { return page_.Count(kNewWindow) > 0; })) << "no new-window event";
  EXPECT_EQ(page_.Last(kNewWindow)->url, server_.Url(GetParam().path));
  EXPECT_EQ(page_.page().StatusText(), "") << "the address is not the page's status text";

  // The page's own next load shows that the engine has moved on.
  ASSERT_TRUE(LoadAndWait(page_, server_.Url("/opener")));
  // With false there is exactly one event, no new toplevel and no request for the path: the engine
  // neither shows a window nor fetches the page.
  EXPECT_EQ(page_.Count(kNewWindow), 1);
  EXPECT_TRUE(OtherToplevels(before).empty());
  EXPECT_EQ(server_.RequestCount(GetParam().path), 0);
}

// No answer_new_window is set here, so the engine shows its own toplevel. It must fetch the path
// exactly once, and the opener's url stays /opener.
TEST_P(WebPageNewWindowRequestTest, NoValueLetsAWindowOfItsOwnOpenThePage) {
  const std::vector<GtkWindow*> before = Toplevels();
  RunScript(page_.view(), GetParam().script);
  ASSERT_TRUE(WaitUntil([&] { return !OtherToplevels(before).empty(); })) << "no window was shown";
  ASSERT_TRUE(WaitUntil([&] { return server_.RequestCount(GetParam().path) == 1; }));
  EXPECT_EQ(page_.Count(kNewWindow), 1);
  EXPECT_EQ(page_.page().url(), server_.Url("/opener")) << "the opener stays where it was";

  // Closing every new toplevel and waiting until all are gone keeps this window out of the
  // Toplevels() snapshots that later tests take.
  for (GtkWindow* window : OtherToplevels(before)) gtk_window_close(window);
  ASSERT_TRUE(WaitUntil([&] { return OtherToplevels(before).empty(); }));
}

// Each case is named by its name field, so results read like
// Requests/WebPageNewWindowRequestTest.NoValueLetsAWindowOfItsOwnOpenThePage/BlankTargetLink.
INSTANTIATE_TEST_SUITE_P(
    Requests, WebPageNewWindowRequestTest,
    ::testing::Values(NewWindowCase{"BlankTargetLink", "document.getElementById('blank').click()",
                                    "/target"},
                      NewWindowCase{"WindowOpenFromAClick",
                                    "document.getElementById('open').click()", "/opened"}),
    [](const ::testing::TestParamInfo<NewWindowCase>& test) { return test.param.name; });

// The wait accepts either title, so a script that never ran fails with its own message. Only then
// must the title be "blocked", with no event and no /auto request.
TEST_F(WebPageNewWindowTest, AScriptCannotOpenAWindowWithoutTheUser) {
  ASSERT_TRUE(LoadAndWait(page_, server_.Url("/by-itself")));
  ASSERT_TRUE(WaitUntil([&] {
    return page_.page().Caption() == "blocked" || page_.page().Caption() == "opened";
  })) << "the page's script never ran, caption \""
      << page_.page().Caption() << "\"";
  EXPECT_EQ(page_.page().Caption(), "blocked");
  EXPECT_EQ(page_.Count(kNewWindow), 0);
  EXPECT_EQ(server_.RequestCount("/auto"), 0);
}

}  // namespace
}  // namespace tavern::testing
