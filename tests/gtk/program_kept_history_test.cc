// The history a page keeps for a later run, or for its tab brought back,
// is the page's own: the entries its frames add by navigating (each one
// holding every frame's state, megabytes on a page of many frames) are
// not gathered.
#include <gtest/gtest.h>

#include <string>

#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

constexpr int kFrameMoves = 40;

// A frame that, once told, moves its own fragment kFrameMoves times, each
// move an entry of the history, then says so in its page's title.
constexpr char kMovingFrame[] = R"(<script>
let n = 0;
function move() {
  if (++n > 40) { parent.document.title = 'moved'; return; }
  location.hash = String(n);
  setTimeout(move, 0);
}
addEventListener('message', move);
</script>)";

unsigned HistoryLength(WebKitWebView* view) {
  return webkit_back_forward_list_get_length(webkit_web_view_get_back_forward_list(view));
}

class KeptHistoryTest : public ProgramOnGtk {
 protected:
  void SetUp() override {
    server_.AddPage("/a", "text/html", Page("A", "<p>home</p>"));
    server_.AddPage("/b", "text/html", Page("B", "<p>before</p>"));
    server_.AddPage("/frames", "text/html", Page("Frames", "<iframe src=\"/inner\"></iframe>"));
    server_.AddPage("/inner", "text/html", Page("Inner", kMovingFrame));
    WriteHomePage(server_.Url("/a"));
    ASSERT_TRUE(Start());
  }
};

TEST_F(KeptHistoryTest, IsThePagesOwnNotItsFramesMoves) {
  OpenTyped(server_.Url("/b"));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/b")));
  RunScript(2, "location.href = '/frames'; 'going'");
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/frames")));
  RunScript(2, "frames[0].postMessage('move', '*'); 'told'");
  ASSERT_TRUE(WaitFor([&] { return RunScript(2, "document.title") == "moved"; }));
  ASSERT_EQ(HistoryLength(ViewOfTab(2)), 2u + kFrameMoves) << "each move of the frame an entry";

  PressKey(GTK_WIDGET(ViewOfTab(2)), GDK_KEY_w, GDK_CONTROL_MASK);
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 1; }));
  PressKey(GTK_WIDGET(ViewOfTab(1)), GDK_KEY_t, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/frames")));
  EXPECT_EQ(HistoryLength(ViewOfTab(2)), 2u) << "the page and the one before it";

  ASSERT_TRUE(PageOfTab(2).CanGoBack());
  PageOfTab(2).RunCommand(kGoBack);
  EXPECT_TRUE(WaitLoaded(2, server_.Url("/b")));
}

}  // namespace
}  // namespace tavern::testing
