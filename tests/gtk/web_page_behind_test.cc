// A page out of sight spends little: its timers wait longer the longer it
// stays hidden, beyond the engine's once a second (the program's setting);
// its video without sound pauses and plays again once shown, and a page of
// a minimised window is hidden to its scripts, its animation frames stopped
// (the engine's own, which the figures of pages behind count on).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "gtk/local_server.h"
#include "gtk/media_clips.h"
#include "gtk/web_page_fixture.h"
#include "gtk/window_manager.h"

namespace tavern::testing {
namespace {

// A page's timer every 10 ms, counted in `ticks`; `longest`: the longest wait
// between two of its ticks while the page was hidden, in ms.
constexpr char kTicking[] = R"html(<!DOCTYPE html><html><body><script>
let last = performance.now(), longest = 0, ticks = 0;
setInterval(() => {
  const now = performance.now();
  ticks++;
  if (document.visibilityState === "hidden") longest = Math.max(longest, now - last);
  last = now;
}, 10);
</script></body></html>)html";

double Number(WebKitWebView* view, const std::string& script) {
  return std::atof(RunScript(view, script).c_str());
}

std::string Visibility(WebKitWebView* view) { return RunScript(view, "document.visibilityState"); }

TEST(WebPageBehindTest, AHiddenPagesTimersWaitLongerThanTheEnginesSecond) {
  LocalServer server;
  ASSERT_TRUE(server.ok());
  server.AddPage("/ticking", "text/html", kTicking);
  RecordedPage page;
  ASSERT_TRUE(LoadAndWait(page, server.Url("/ticking")));
  // Out of sight as a tab behind is: its view unmapped.
  gtk_widget_set_child_visible(GTK_WIDGET(page.view()), FALSE);
  ASSERT_TRUE(WaitUntil([&] { return Visibility(page.view()) == "hidden"; }));
  // The engine alone holds a hidden page's timers to one tick a second.
  EXPECT_TRUE(
      WaitUntil([&] { return Number(page.view(), "longest") > 2500; }, std::chrono::seconds(90)))
      << "longest wait while hidden: " << Number(page.view(), "longest") << " ms";
  gtk_widget_set_child_visible(GTK_WIDGET(page.view()), TRUE);
  ASSERT_TRUE(WaitUntil([&] { return Visibility(page.view()) == "visible"; }));
  // Shown again, it ticks as often as it asks: 50 ticks would take a
  // minute at the pace it had out of sight.
  const double shown_at = Number(page.view(), "ticks");
  EXPECT_TRUE(WaitUntil([&] { return Number(page.view(), "ticks") > shown_at + 50; },
                        std::chrono::seconds(20)));
}

// A muted looping video; `played`: its position, in ms.
constexpr char kMutedVideo[] = R"html(<!DOCTYPE html><html><body>
<video id="clip" src="/clip" muted loop autoplay></video>
<script>function played() { return document.getElementById("clip").currentTime * 1000; }</script>
</body></html>)html";

TEST(WebPageBehindTest, AVideoWithoutSoundPausesOutOfSightAndPlaysWhenShown) {
  LocalServer server;
  ASSERT_TRUE(server.ok());
  RecordedPage page;
  const Clip clip = MakeClip(ClipKind::kWebm, 440, ::testing::TempDir(), ClipPicture::kBall, 4);
  if (clip.bytes.empty()) GTEST_SKIP() << "no clip: " << clip.why_not;
  server.AddPage("/clip", clip.media_type, clip.bytes);
  server.AddPage("/video", "text/html", kMutedVideo);
  ASSERT_TRUE(LoadAndWait(page, server.Url("/video")));
  ASSERT_TRUE(WaitUntil([&] { return Number(page.view(), "played()") > 100; }))
      << "the muted video never played";
  gtk_widget_set_child_visible(GTK_WIDGET(page.view()), FALSE);
  ASSERT_TRUE(WaitUntil([&] { return RunScript(page.view(), "clip.paused") == "true"; }))
      << "still playing out of sight, at " << Number(page.view(), "played()") << " ms";
  gtk_widget_set_child_visible(GTK_WIDGET(page.view()), TRUE);
  const double paused_at = Number(page.view(), "played()");
  EXPECT_TRUE(WaitUntil([&] {
    return RunScript(page.view(), "clip.paused") == "false" &&
           Number(page.view(), "played()") != paused_at;
  })) << "shown again, the video stays paused at "
      << paused_at << " ms";
}

// Animation frames counted in `frames`.
constexpr char kFrames[] = R"html(<!DOCTYPE html><html><body><script>
let frames = 0;
function frame() { frames++; requestAnimationFrame(frame); }
requestAnimationFrame(frame);
</script></body></html>)html";

TEST(WebPageBehindTest, APageOfAMinimisedWindowIsHiddenAndDrawsNoFrames) {
  WindowManager manager;
  if (!manager.running()) GTEST_SKIP() << "openbox is not installed";
  LocalServer server;
  ASSERT_TRUE(server.ok());
  server.AddPage("/frames", "text/html", kFrames);
  RecordedPage page;
  ASSERT_TRUE(LoadAndWait(page, server.Url("/frames")));
  ASSERT_TRUE(WaitUntil([&] { return Number(page.view(), "frames") > 10; }));
  gtk_window_iconify(page.window());
  ASSERT_TRUE(WaitUntil([&] { return Visibility(page.view()) == "hidden"; }))
      << "minimised, the page reads " << Visibility(page.view());
  // Half a second of the page's clock later, no frame more than the one
  // that may have been under way.
  const double counted = Number(page.view(), "frames");
  const double from = Number(page.view(), "performance.now()");
  ASSERT_TRUE(WaitUntil([&] { return Number(page.view(), "performance.now()") > from + 500; }));
  EXPECT_LE(Number(page.view(), "frames"), counted + 1)
      << "animation frames go on in a minimised window";
  gtk_window_deiconify(page.window());
  EXPECT_TRUE(WaitUntil([&] { return Visibility(page.view()) == "visible"; }));
  const double before = Number(page.view(), "frames");
  EXPECT_TRUE(WaitUntil([&] { return Number(page.view(), "frames") > before + 10; }));
}

}  // namespace
}  // namespace tavern::testing
