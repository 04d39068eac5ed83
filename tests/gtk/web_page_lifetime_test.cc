// A page that is destroyed raises nothing afterwards, wherever it was: in
// the middle of a load, inside one of its own events, while its script opens
// windows, or with a save or a print still under way.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "components/web_view.h"
#include "gtk/local_server.h"
#include "gtk/web_page_fixture.h"

namespace tavern::testing {
namespace {

// Checks that once a RecordedPage's page is destroyed it records no event marked after_destroy: in
// the middle of a stalled load, inside each kind of event handler, inside the first new-window
// event of a page that opens windows from a 1 ms interval and from a button that opens twenty, and
// with a save, a PDF print and a print preview pending. The fixture serves the pages.
// ExpectNothingAfterDestruction lets the engine work on by completing two loads in a second page,
// then scans the destroyed page's recorded events for the mark.
constexpr char kStorm[] = R"html(<!DOCTYPE html><html><head><title>storm</title></head>
<body><button id="storm" onclick="for (let i = 0; i < 20; ++i) window.open('/opened?' + i)">
storm</button><script>
setInterval(() => window.open('/uninvited'), 1);
</script></body></html>)html";

class WebPageLifetimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok());
    server_.AddPage("/page", "text/html; charset=utf-8",
                    "<html><head><title>页面</title></head><body>p</body></html>");
    server_.AddPage("/storm", "text/html", kStorm);
    // The title comes first and 4096 spaces of padding follow, so the engine can show the title
    // while the response is still stalled; DestroyedWhileLoading destroys the page at exactly that
    // point.
    server_.AddStalledPage("/slow", "text/html; charset=utf-8",
                           "<html><head><title>慢</title></head><body>" + std::string(4096, ' '));
  }

  // Lets the engine work on while another page loads, then checks that the
  // destroyed page raised nothing meanwhile.
  void ExpectNothingAfterDestruction(RecordedPage& destroyed) {
    ASSERT_TRUE(destroyed.destroyed());
    // A second page serves as a clock: two complete loads on it run the main loop long enough for
    // any late event of the destroyed page to arrive.
    RecordedPage clock;
    ASSERT_TRUE(LoadAndWait(clock, server_.Url("/page")));
    ASSERT_TRUE(LoadAndWait(clock, server_.Url("/page?again")));
    const auto& events = destroyed.events();
    const auto late = std::find_if(events.begin(), events.end(),
                                   [](const PageEvent& e) { return e.after_destroy; });
    // gtest evaluates the streamed message only when the expectation fails, so late->kind is read
    // only when late points at a real event.
    EXPECT_EQ(late, events.end()) << PageEventName(late->kind) << " after the destructor";
  }

  LocalServer server_;
};

TEST_F(WebPageLifetimeTest, DestroyedWhileLoading) {
  RecordedPage page;
  page.LoadTyped(server_.Url("/slow"));
  ASSERT_TRUE(WaitUntil([&] { return page.page().Caption() == "慢"; }));
  page.DestroyPage();
  ExpectNothingAfterDestruction(page);
}

class WebPageDestroyedInsideEventTest : public WebPageLifetimeTest,
                                        public ::testing::WithParamInterface<PageEventKind> {};

TEST_P(WebPageDestroyedInsideEventTest, RaisesNothingAfterwards) {
  RecordedPage page;
  const PageEventKind kind = GetParam();
  page.during_event = [&](const PageEvent& event) {
    // The destroyed() check makes the handler destroy just once; later events of the same kind are
    // still recorded, now marked, and fail the test in ExpectNothingAfterDestruction.
    if (event.kind == kind && !page.destroyed()) page.DestroyPage();
  };
  page.LoadTyped(server_.Url("/page"));
  ASSERT_TRUE(WaitUntil([&] { return page.destroyed(); })) << "no " << PageEventName(kind);
  ExpectNothingAfterDestruction(page);
}

// Each listed kind gets its own instance named by PageEventName, for example
// Events/WebPageDestroyedInsideEventTest.RaisesNothingAfterwards/TitleChange.
INSTANTIATE_TEST_SUITE_P(Events, WebPageDestroyedInsideEventTest,
                         ::testing::Values(kBeforeNavigate, kProgressChange, kDocumentComplete,
                                           kTitleChange, kCommandStateChange),
                         [](const ::testing::TestParamInfo<PageEventKind>& test) {
                           return PageEventName(test.param);
                         });

TEST_F(WebPageLifetimeTest, DestroyedInsideANewWindowEventOfAWindowStorm) {
  RecordedPage page;
  ASSERT_TRUE(LoadAndWait(page, server_.Url("/storm")));
  // Taken after the load, so only windows opened from here on count as new.
  const std::vector<GtkWindow*> before = Toplevels();
  // Refuses every window the page asks for, so the engine should open none of them.
  page.answer_new_window = [](const std::string&) -> HandlerResult { return false; };
  page.during_event = [&](const PageEvent& event) {
    if (event.kind == kNewWindow && !page.destroyed()) page.DestroyPage();
  };
  webkit_web_view_evaluate_javascript(page.view(), "document.getElementById('storm').click()", -1,
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return page.destroyed(); })) << "no new-window event";
  ExpectNothingAfterDestruction(page);
  // Exactly one: the first new-window event destroys the page, and none of the other nineteen
  // clicks' or the interval's requests are recorded at all, marked or not.
  EXPECT_EQ(page.Count(kNewWindow), 1);
  EXPECT_TRUE(OtherToplevels(before).empty());
}

TEST_F(WebPageLifetimeTest, DestroyedWithASaveAndAPrintUnderWay) {
  RecordedPage page;
  ASSERT_TRUE(LoadAndWait(page, server_.Url("/page")));
  const std::string folder = g_get_tmp_dir();
  const std::string pid = std::to_string(::getpid());
  bool called = false;
  // Both callbacks set the same flag, so either one firing after DestroyPage fails the test.
  page.engine().SaveTo(folder + "/tavern-lifetime-" + pid + ".mhtml", [&](bool) { called = true; });
  page.engine().printer().PrintToPdf(folder + "/tavern-lifetime-" + pid + ".pdf",
                                     [&](bool) { called = true; });
  const std::vector<GtkWindow*> before = Toplevels();
  page.page().RunCommand(kPrintPreview);
  page.DestroyPage();
  ExpectNothingAfterDestruction(page);
  EXPECT_FALSE(called) << "a callback reached a destroyed page";
  EXPECT_TRUE(OtherToplevels(before).empty()) << "a preview opened for a destroyed page";
  // The file names carry the process id so parallel runs don't collide; both are removed whether
  // or not anything was written.
  g_remove((folder + "/tavern-lifetime-" + pid + ".mhtml").c_str());
  g_remove((folder + "/tavern-lifetime-" + pid + ".pdf").c_str());
}

}  // namespace
}  // namespace tavern::testing
