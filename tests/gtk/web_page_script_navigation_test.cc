// A page's own navigations are limited; the user's and the program's never.
#include <gtest/gtest.h>

#include <string>

#include "gtk/local_server.h"
#include "gtk/page/navigation/script_navigation_limit.h"
#include "gtk/web_page_fixture.h"

namespace tavern::testing {
namespace {

using gtk::ScriptNavigationLimit;

// Allow takes a time in microseconds. The first kMost calls within one window pass, and later ones
// fail up to kStart + kWindow - 1. At exactly kStart + kWindow a new window starts and the call
// passes. Reset clears the count, so kMost more pass at one instant and the next call fails.
TEST(ScriptNavigationLimitTest, LetsTheMostThroughInAWindowAndCountsAfreshAfter) {
  constexpr std::int64_t kStart = 5'000'000;
  constexpr std::int64_t kWindow = ScriptNavigationLimit::kWindowMicroseconds;
  ScriptNavigationLimit limit;
  for (int i = 0; i < ScriptNavigationLimit::kMost; ++i) {
    ASSERT_TRUE(limit.Allow(kStart + i)) << i;
  }
  EXPECT_FALSE(limit.Allow(kStart + 1000));
  EXPECT_FALSE(limit.Allow(kStart + kWindow - 1));
  EXPECT_TRUE(limit.Allow(kStart + kWindow)) << "a new window";

  limit.Reset();
  for (int i = 0; i < ScriptNavigationLimit::kMost; ++i) {
    ASSERT_TRUE(limit.Allow(kStart + kWindow + 1)) << "after a reset, " << i;
  }
  EXPECT_FALSE(limit.Allow(kStart + kWindow + 1));
}

// Asks for 300 frames at once: 300 navigations of its own.
constexpr char kFrames[] = R"html(<!DOCTYPE html><html><head><title>start</title></head>
<body><script>
onload = () => {
  let html = '';
  for (let i = 0; i < 300; ++i) html += '<iframe src="/leaf?' + i + '"></iframe>';
  document.body.innerHTML = html;
  document.title = 'asked';
};
</script></body></html>)html";

// The page's script asks for 300 frame loads, yet the server must see exactly kMost /leaf
// requests. A load by the program and the back command must still work afterwards.
TEST(WebPageScriptNavigationTest, APageGetsItsLimitAndTheUserStillNavigates) {
  LocalServer server;
  ASSERT_TRUE(server.ok());
  server.AddPage("/frames", "text/html", kFrames);
  server.AddPage("/leaf", "text/html", "<!DOCTYPE html><p>leaf</p>");
  server.AddPage("/next", "text/html", "<!DOCTYPE html><title>next</title>");
  RecordedPage page;
  ASSERT_TRUE(LoadAndWait(page, server.Url("/frames")));
  ASSERT_TRUE(WaitUntil([&] { return page.page().Caption() == "asked"; }));
  ASSERT_TRUE(
      WaitUntil([&] { return server.RequestCount("/leaf") >= ScriptNavigationLimit::kMost; }));
  // Every frame was decided before the title came; one let through past the
  // limit would still be on its way here.
  WaitUntil([&] { return server.RequestCount("/leaf") > ScriptNavigationLimit::kMost; },
            std::chrono::seconds(2));
  EXPECT_EQ(server.RequestCount("/leaf"), ScriptNavigationLimit::kMost);

  // Loads asked for by the program and the user's back command are not counted, so they work right
  // after the page has used up its limit.
  ASSERT_TRUE(LoadAndWait(page, server.Url("/next")));
  EXPECT_TRUE(WaitUntil([&] { return page.page().Caption() == "next"; }));
  page.page().RunCommand(kGoBack);
  EXPECT_TRUE(WaitUntil([&] { return page.page().url() == server.Url("/frames"); }));
}

}  // namespace
}  // namespace tavern::testing
