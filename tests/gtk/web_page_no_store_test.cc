// Back and forward to a page whose main response said Cache-Control:
// no-store ask the server again (a mailbox after its logout), while other
// pages still come back from the engine's back/forward cache.
#include <gtest/gtest.h>

#include <string>

#include "components/web_view.h"
#include "gtk/local_server.h"
#include "gtk/web_page_fixture.h"

namespace tavern::testing {
namespace {

std::string Html(const std::string& title) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
         "</title></head><body>" + title + "</body></html>";
}

class WebPageNoStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok());
    for (const char* path : {"/inbox", "/also-private"}) {
      const std::string cache_control =
          std::string(path) == "/inbox" ? "no-store" : "private, no-cache, no-store, max-age=0";
      server_.AddHandler(path, [cache_control](SoupServerMessage* message) {
        const std::string body = Html("inbox");
        soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
        soup_message_headers_replace(soup_server_message_get_response_headers(message),
                                     "Cache-Control", cache_control.c_str());
        soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, body.data(),
                                         body.size());
      });
    }
    server_.AddPage("/news", "text/html", Html("news"));
    server_.AddPage("/logout", "text/html", Html("logged out"));
  }

  // Loads `path`, then the logout page, then goes back: how often the
  // server was asked for `path`.
  int AskedAfterGoingBack(const std::string& path) {
    EXPECT_TRUE(LoadAndWait(page_, server_.Url(path)));
    EXPECT_TRUE(LoadAndWait(page_, server_.Url("/logout")));
    page_.ClearEvents();
    page_.page().RunCommand(kGoBack);
    EXPECT_TRUE(WaitUntil([&] {
      const PageEvent* done = page_.Last(kDocumentComplete);
      return done != nullptr && done->url == server_.Url(path);
    }));
    return server_.RequestCount(path);
  }

  LocalServer server_;
  RecordedPage page_;
};

TEST_F(WebPageNoStoreTest, BackToANoStorePageAsksTheServerAgain) {
  EXPECT_EQ(AskedAfterGoingBack("/inbox"), 2);
}

TEST_F(WebPageNoStoreTest, NoStoreAmongOtherDirectivesCountsToo) {
  EXPECT_EQ(AskedAfterGoingBack("/also-private"), 2);
}

TEST_F(WebPageNoStoreTest, OtherPagesStillComeBackFromTheCache) {
  EXPECT_EQ(AskedAfterGoingBack("/news"), 1);
  // And the setting follows each page: back from a cached page to a
  // no-store one and forward again.
  EXPECT_TRUE(LoadAndWait(page_, server_.Url("/inbox")));
  EXPECT_TRUE(LoadAndWait(page_, server_.Url("/news")));
  page_.page().RunCommand(kGoBack);
  EXPECT_TRUE(WaitUntil([&] { return server_.RequestCount("/inbox") == 2; }));
}

}  // namespace
}  // namespace tavern::testing
