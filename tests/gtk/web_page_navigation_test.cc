// Navigation as the handlers see it: the address about to be visited, the
// load's progress, title and end, cancelling, the history, stop and reload.
#include <gtest/gtest.h>

#include <algorithm>

#include "components/web_view.h"
#include "gtk/local_server.h"
#include "gtk/web_page_fixture.h"

namespace tavern::testing {
namespace {

// Runs navigations against a LocalServer and checks what RecordedPage records: the before-navigate
// event first and carrying the new address while the old page is still shown, progress between 0
// and 100 ending at 100, the title and the completion; that false from answer_before_navigate
// cancels a load with no request and no error page while true lets it go on; typed addresses with
// spaces, without a scheme or empty; a page with no character set read as GBK; the back and
// forward commands' reported states; reload; and stop. Page builds a UTF-8 HTML document from a
// title and a body.
std::string Page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
         "</title></head><body>" + body + "</body></html>";
}

// gtest builds a new fixture for every test, so each starts with an empty history and no recorded
// events.
class WebPageNavigationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok());
    server_.AddPage("/a", "text/html", Page("页面甲", "<a id=\"to-b\" href=\"/b\">b</a>"));
    server_.AddPage("/b", "text/html", Page("页面乙", "b"));
    server_.AddPage("/c", "text/html", Page("页面丙", "c"));
    server_.AddPage("/title", "text/html", Page("酒馆首页 Tavern", "welcome"));
  }

  LocalServer server_;
  // Declared after server_, so the page is destroyed before the server it loaded from.
  RecordedPage page_;
};

TEST_F(WebPageNavigationTest, ALoadRaisesNavigationProgressTitleAndCompletion) {
  const std::string address = server_.Url("/title");
  ASSERT_TRUE(LoadAndWait(page_, address)) << "no document-complete event for " << address;
  // LoadAndWait waits only for completion; the title may come separately, so it is waited for on
  // its own.
  ASSERT_TRUE(WaitUntil([&] { return page_.page().Caption() == "酒馆首页 Tavern"; }))
      << "title never arrived, caption is \"" << page_.page().Caption() << "\"";

  ASSERT_NE(page_.Last(kBeforeNavigate), nullptr);
  // The page is new and nothing was cleared, so front() is the very first event this page raised.
  EXPECT_EQ(page_.events().front().kind, kBeforeNavigate) << "the navigation event comes first";
  EXPECT_EQ(page_.Last(kBeforeNavigate)->url, address);
  EXPECT_EQ(page_.Last(kDocumentComplete)->url, address);
  EXPECT_EQ(page_.page().url(), address);

  ASSERT_GT(page_.Count(kProgressChange), 0);
  for (const PageEvent& event : page_.events()) {
    if (event.kind == kProgressChange) {
      EXPECT_GE(event.value, 0);
      EXPECT_LE(event.value, 100);
    }
  }
  // However many progress events come in between, the last must report a finished load.
  EXPECT_EQ(page_.Last(kProgressChange)->value, 100);

  ASSERT_NE(page_.Last(kTitleChange), nullptr);
  EXPECT_EQ(page_.Last(kTitleChange)->caption, "酒馆首页 Tavern")
      << "Caption() during the title event";
}

TEST_F(WebPageNavigationTest, ALinkClickCarriesTheNewAddressWhileTheOldPageIsShown) {
  ASSERT_TRUE(LoadAndWait(page_, server_.Url("/a")));
  page_.ClearEvents();
  std::string shown_during_event;
  page_.during_event = [&](const PageEvent& event) {
    // Reads the view's URI while kBeforeNavigate is handled: it must still be /a, showing the
    // event comes before the view moves to /b.
    if (event.kind == kBeforeNavigate) shown_during_event = webkit_web_view_get_uri(page_.view());
  };
  RunScript(page_.view(), "document.getElementById('to-b').click()");
  ASSERT_TRUE(WaitUntil([&] {
    return page_.Last(kDocumentComplete) && page_.Last(kDocumentComplete)->url == server_.Url("/b");
  }));
  EXPECT_EQ(page_.Last(kBeforeNavigate)->url, server_.Url("/b"));
  EXPECT_EQ(shown_during_event, server_.Url("/a"));
}

TEST_F(WebPageNavigationTest, FalseFromTheNavigationEventCancelsIt) {
  ASSERT_TRUE(LoadAndWait(page_, server_.Url("/a")));
  // False only for /b; returning no value leaves every other navigation, including the later /c,
  // to its default.
  page_.answer_before_navigate = [&](const std::string& address) -> HandlerResult {
    if (address == server_.Url("/b")) return false;
    return std::nullopt;
  };
  page_.ClearEvents();
  page_.LoadTyped(server_.Url("/b"));
  // A later navigation that is let through marks the end of the first one.
  ASSERT_TRUE(WaitUntil([&] { return page_.Count(kBeforeNavigate) == 1; }));
  ASSERT_TRUE(LoadAndWait(page_, server_.Url("/c")));

  // No request for /b shows the cancel stopped the load before it reached the network, not only
  // before it was shown.
  EXPECT_EQ(server_.RequestCount("/b"), 0);
  for (const PageEvent& event : page_.events()) {
    EXPECT_FALSE(event.kind == kDocumentComplete && event.url == server_.Url("/b"));
    EXPECT_NE(event.caption, "无法打开此网页") << "a cancelled navigation shows no error page";
  }
  EXPECT_EQ(page_.page().url(), server_.Url("/c"));
}

TEST_F(WebPageNavigationTest, TrueFromTheNavigationEventLetsItGoOn) {
  page_.answer_before_navigate = [](const std::string&) -> HandlerResult { return true; };
  ASSERT_TRUE(LoadAndWait(page_, server_.Url("/a")));
  // A single request: answering true neither drops the load nor starts it a second time.
  EXPECT_EQ(server_.RequestCount("/a"), 1);
}

TEST_F(WebPageNavigationTest, AnAddressWithoutSchemeIsVisitedAsHttp) {
  const std::string typed = "  127.0.0.1:" + std::to_string(server_.port()) + "/b ";
  // The completion must report the normalized Url("/b"), so it is passed as expected_url rather
  // than the typed text.
  ASSERT_TRUE(LoadAndWait(page_, typed, server_.Url("/b")));
  EXPECT_EQ(page_.Last(kBeforeNavigate)->url, server_.Url("/b"));
  EXPECT_EQ(server_.RequestCount("/b"), 1);
}

TEST_F(WebPageNavigationTest, AnEmptyAddressShowsABlankPage) {
  // Whitespace only, with about:blank expected as the completed address.
  ASSERT_TRUE(LoadAndWait(page_, "   ", "about:blank"));
  EXPECT_EQ(page_.page().url(), "about:blank");
}

TEST_F(WebPageNavigationTest, APageThatNamesNoCharacterSetIsReadAsGbk) {
  const std::string page = "<html><head><title>酒馆首页</title></head><body>g</body></html>";
  // Converts the UTF-8 source to GBK bytes; neither the content type nor the markup names a
  // character set, so the caption comes out right only when the engine reads the page as GBK.
  gchar* gbk = g_convert(page.c_str(), -1, "GBK", "UTF-8", nullptr, nullptr, nullptr);
  ASSERT_NE(gbk, nullptr);
  server_.AddPage("/gbk", "text/html", gbk);
  g_free(gbk);
  ASSERT_TRUE(LoadAndWait(page_, server_.Url("/gbk")));
  ASSERT_TRUE(WaitUntil([&] { return page_.page().Caption() == "酒馆首页"; }))
      << "caption \"" << page_.page().Caption() << "\"";
}

TEST_F(WebPageNavigationTest, HistoryReportsBothCommandsAndGoesBackAndForward) {
  EXPECT_FALSE(page_.page().CanGoBack());
  ASSERT_TRUE(LoadAndWait(page_, server_.Url("/a")));
  ASSERT_TRUE(LoadAndWait(page_, server_.Url("/b")));
  ASSERT_TRUE(WaitUntil([&] { return page_.page().CanGoBack(); }));

  // The latest kCommandStateChange for that command, or no value when none was raised; comparing
  // no value with true or false fails the expectation.
  auto last_state = [&](int command) -> std::optional<bool> {
    for (auto it = page_.events().rbegin(); it != page_.events().rend(); ++it) {
      if (it->kind == kCommandStateChange && it->value == command) return it->enabled;
    }
    return std::nullopt;
  };
  EXPECT_EQ(last_state(kNavigateBack), true);
  EXPECT_EQ(last_state(kNavigateForward), false);

  // Clearing here lets last_state and the even count below see only what the go-back raised.
  page_.ClearEvents();
  page_.page().RunCommand(kGoBack);
  ASSERT_TRUE(WaitUntil([&] {
    return page_.Last(kDocumentComplete) && page_.Last(kDocumentComplete)->url == server_.Url("/a");
  }));
  EXPECT_EQ(last_state(kNavigateBack), false);
  EXPECT_EQ(last_state(kNavigateForward), true);
  EXPECT_FALSE(page_.page().CanGoBack());
  EXPECT_TRUE(page_.page().CanGoForward());
  EXPECT_EQ(page_.Count(kCommandStateChange) % 2, 0) << "each history change reports both commands";

  page_.page().RunCommand(kGoForward);
  ASSERT_TRUE(WaitUntil([&] {
    return page_.Last(kDocumentComplete) && page_.Last(kDocumentComplete)->url == server_.Url("/b");
  }));
  EXPECT_TRUE(page_.page().CanGoBack());
  EXPECT_FALSE(page_.page().CanGoForward());
}

TEST_F(WebPageNavigationTest, ReloadVisitsThePageAgain) {
  ASSERT_TRUE(LoadAndWait(page_, server_.Url("/a")));
  page_.ClearEvents();
  page_.page().RunCommand(kRefresh);
  ASSERT_TRUE(WaitUntil([&] { return page_.Count(kDocumentComplete) > 0; }));
  // Two requests, the first load plus the refresh, so the refresh went to the server again.
  EXPECT_EQ(server_.RequestCount("/a"), 2);
  EXPECT_EQ(page_.Last(kDocumentComplete)->url, server_.Url("/a"));
}

TEST_F(WebPageNavigationTest, StopEndsALoadWithoutAnErrorPage) {
  // Long enough for the engine to look at the content before the rest.
  server_.AddStalledPage("/slow", "text/html; charset=utf-8",
                         "<html><head><title>慢</title></head><body>" + std::string(4096, ' '));
  ASSERT_TRUE(LoadAndWait(page_, server_.Url("/a")));
  page_.ClearEvents();
  page_.LoadTyped(server_.Url("/slow"));
  // The stalled page's title arriving shows the engine is inside that load while its response has
  // not ended.
  ASSERT_TRUE(WaitUntil([&] {
    return page_.Last(kTitleChange) && page_.Last(kTitleChange)->caption == "慢";
  })) << "the stalled page never showed its title";
  ASSERT_EQ(page_.Count(kDocumentComplete), 0) << "the stalled page must still be loading";
  // Stop is sent while the load is provably still running, given no completion event so far.
  page_.page().RunCommand(kStop);
  ASSERT_TRUE(WaitUntil([&] { return page_.Count(kDocumentComplete) > 0; }))
      << "a stopped load completes";
  // Give a wrongly shown error page the time to arrive before looking.
  ASSERT_TRUE(LoadAndWait(page_, server_.Url("/c")));
  // Events were cleared before /slow, so this scan covers the stalled load, the stop and the /c
  // load.
  for (const PageEvent& event : page_.events()) {
    EXPECT_NE(event.caption, "无法打开此网页");
  }
}

}  // namespace
}  // namespace tavern::testing
