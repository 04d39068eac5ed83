#include <gtest/gtest.h>

#include <sstream>

#include "gtk/page/engine_page.h"
#include "gtk/page_input.h"
#include "gtk/program_fixture.h"
#include "gtk/window_manager.h"

namespace tavern::testing {
namespace {

// A page with an element that asks for the whole screen when clicked; it
// takes every key while `takeKeys` is set.
std::string GamePage() {
  return Page("Game",
              "<button id=full style=\"font-size:30px\">full</button>"
              "<script>var takeKeys = false, keys = '';"
              "addEventListener('keydown', e => {"
              " keys += e.key + ','; if (takeKeys) e.preventDefault(); }, true);"
              "document.getElementById('full').onclick ="
              " () => document.documentElement.requestFullscreen();</script>");
}

GdkRectangle ScreenSize() {
  GdkRectangle screen{0, 0, 0, 0};
  gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &screen);
  return screen;
}

// What the member sees of the window.
struct WindowLook {
  GdkRectangle frame{};
  int width = 0;
  int height = 0;
  bool maximised = false;
  bool bars_shown = false;
  GdkRectangle page{};

  friend bool operator==(const WindowLook& a, const WindowLook& b) {
    const auto same = [](const GdkRectangle& r, const GdkRectangle& s) {
      return r.x == s.x && r.y == s.y && r.width == s.width && r.height == s.height;
    };
    return same(a.frame, b.frame) && a.width == b.width && a.height == b.height &&
           a.maximised == b.maximised && a.bars_shown == b.bars_shown && same(a.page, b.page);
  }
  friend std::ostream& operator<<(std::ostream& out, const WindowLook& look) {
    return out << "frame " << look.frame.x << "," << look.frame.y << " " << look.frame.width << "x"
               << look.frame.height << ", window " << look.width << "x" << look.height
               << (look.maximised ? ", maximised" : "")
               << (look.bars_shown ? ", bars shown" : ", bars hidden") << ", page " << look.page.x
               << "," << look.page.y << " " << look.page.width << "x" << look.page.height;
  }
};

class FullScreenTest : public ProgramOnGtk {
 protected:
  void SetUp() override {
    server_.AddPage("/game", "text/html", GamePage());
    server_.AddPage("/other", "text/html", Page("Other", "<p>other</p>"));
    server_.AddPage("/spin", "text/plain", "spin");
    WriteHomePage(server_.Url("/game"));
    ASSERT_TRUE(Start());
  }

  GtkWindow* window() { return main_window().window().gobj(); }

  bool Mapped(GtkWidget* widget) { return gtk_widget_get_mapped(widget); }

  WindowLook Look() {
    WindowLook look;
    look.frame = FrameOf(window());
    gtk_window_get_size(window(), &look.width, &look.height);
    GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window()));
    look.maximised = gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_MAXIMIZED;
    Gtk::MenuBar* menu_bar = main_window().menus().menu_bar();
    look.bars_shown = (menu_bar == nullptr || menu_bar->get_mapped()) &&
                      Mapped(GTK_WIDGET(toolbar().toolbar().gobj())) &&
                      Mapped(GTK_WIDGET(tab_view().widget().gobj())) &&
                      Mapped(GTK_WIDGET(status_bar().row().gobj()));
    const int front = FrontTab();
    if (front > 0) gtk_widget_get_allocation(PageOfTab(front).page()->placed_widget(), &look.page);
    return look;
  }

  bool CoversTheScreen() {
    const GdkRectangle screen = ScreenSize();
    int width = 0, height = 0;
    gtk_window_get_size(window(), &width, &height);
    return width == screen.width && height == screen.height;
  }

  // Clicks the page's element that asks for the whole screen, and waits
  // until the page and the window have it.
  void EnterFullScreen(int k = 1) {
    PageInput(ViewOfTab(k), [this, k](const std::string& s) {
      return RunScript(k, s);
    }).ClickElement("full");
    ASSERT_TRUE(WaitFor([&] {
      return main_window().full_screen() && CoversTheScreen() &&
             RunScript(k, "document.fullscreenElement !== null") == "true";
    })) << Look();
    ASSERT_TRUE(WaitForPaintedFrames({gtk_widget_get_frame_clock(GTK_WIDGET(window()))}));
  }

  gtk::PageNotice& Notice(int k) {
    return dynamic_cast<gtk::EnginePage&>(*PageOfTab(k).page()).notice();
  }
};

// Under a window manager, as members run it.
class FullScreenUnderOpenboxTest : public FullScreenTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(manager_.running());
    FullScreenTest::SetUp();
    ASSERT_TRUE(WaitFor([&] {
      return !AllowedActions(window()).empty() && FrameOf(window()).height > 655;
    })) << "openbox did not frame the window";
  }

  WindowManager manager_;
};

TEST_F(FullScreenUnderOpenboxTest, ThePageAloneCoversTheScreenWithANoticeOfTheWayOut) {
  const WindowLook before = Look();
  ASSERT_TRUE(before.bars_shown);
  EnterFullScreen();
  const GdkRectangle screen = ScreenSize();
  EXPECT_EQ(RunScript(1, "innerWidth + 'x' + innerHeight"),
            std::to_string(screen.width) + "x" + std::to_string(screen.height));
  const WindowLook in = Look();
  EXPECT_FALSE(in.bars_shown) << in;
  EXPECT_EQ(in.page.width, screen.width);
  EXPECT_EQ(in.page.height, screen.height);
  EXPECT_TRUE(Notice(1).is_shown());
  EXPECT_EQ(Notice(1).text(), "按 Esc 键退出全屏");
}

class WaysOutOfFullScreenTest;

// The engine takes Esc and F for itself while a page has the screen; once
// out, the page has them again.
TEST_F(FullScreenUnderOpenboxTest, OutOfFullScreenThePageHasItsKeysAgain) {
  EnterFullScreen();
  PageInput::Press(GDK_KEY_Escape);
  ASSERT_TRUE(WaitFor([&] {
    return !main_window().full_screen() && RunScript(1, "document.fullscreenElement") == "null";
  }));
  RunScript(1, "keys = ''; 1");
  PageInput::Press(GDK_KEY_f);
  PageInput::Press(GDK_KEY_Escape);
  EXPECT_TRUE(WaitFor([&] { return RunScript(1, "keys") == "f,Escape,"; })) << RunScript(1, "keys");
  EXPECT_NE(platform_->window(1), nullptr);
}

struct WayOut {
  const char* name;
  bool maximised;
  // Takes the page out of full screen, as a member or the page does.
  void (*leave)(WaysOutOfFullScreenTest& test);
};

void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

class WaysOutOfFullScreenTest : public FullScreenUnderOpenboxTest,
                                public ::testing::WithParamInterface<WayOut> {
 public:
  static void PressEscape(WaysOutOfFullScreenTest& /*test*/) { PageInput::Press(GDK_KEY_Escape); }
  static void PressEscapeWhileThePageTakesEveryKey(WaysOutOfFullScreenTest& test) {
    ASSERT_EQ(test.RunScript(1, "takeKeys = true"), "true");
    PageInput::Press(GDK_KEY_Escape);
  }
  // Its process never answers again: the window has to see Esc itself.
  static void PressEscapeWhileThePageHangs(WaysOutOfFullScreenTest& test) {
    // The page asks the server for /spin just before it spins.
    webkit_web_view_evaluate_javascript(test.ViewOfTab(1),
                                        "setTimeout(() => { const request = new XMLHttpRequest();"
                                        " request.open('GET', '/spin', false); request.send();"
                                        " while (true) {} }, 0)",
                                        -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(WaitFor([&] { return test.server_.RequestCount("/spin") == 1; }));
    PageInput::Press(GDK_KEY_Escape);
  }
  static void ExitFullscreen(WaysOutOfFullScreenTest& test) {
    test.RunScript(1, "document.exitFullscreen(); 1");
  }
  // The tab's menu, which the strip offers outside full screen.
  static void CloseTheTab(WaysOutOfFullScreenTest& test) {
    test.main_window().RaiseMenuItemSelected(FindMenuItem(MainWindowDefinition(), "关闭当前页"));
  }
  static void ShowAnotherTab(WaysOutOfFullScreenTest& test) { test.tabs().SetCurrentTab(2); }
  static void NavigateAway(WaysOutOfFullScreenTest& test) {
    test.RunScript(1, "location.href = '" + test.server_.Url("/other") + "'; 1");
  }
  static void EndTheProcess(WaysOutOfFullScreenTest& test) {
    webkit_web_view_terminate_web_process(test.ViewOfTab(1));
  }
};

TEST_P(WaysOutOfFullScreenTest, GiveTheWindowBackAsItWas) {
  const WayOut& way = GetParam();
  // A second tab, behind the first.
  OpenTyped(server_.Url("/other"));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/other")));
  tabs().SetCurrentTab(1);
  ASSERT_TRUE(WaitFor([&] { return FrontTab() == 1; }));
  if (way.maximised) {
    gtk_window_maximize(window());
    ASSERT_TRUE(WaitFor([&] {
      const WindowLook look = Look();
      return look.maximised && look.width == ScreenSize().width && look.page.width > 957;
    }));
  }
  ASSERT_TRUE(WaitForPaintedFrames({gtk_widget_get_frame_clock(GTK_WIDGET(window()))}));
  const WindowLook before = Look();
  EnterFullScreen();
  const WindowLook in = Look();

  way.leave(*this);
  ASSERT_TRUE(WaitFor([&] { return !main_window().full_screen() && Look() == before; }))
      << "before: " << before << "\nafter:  " << Look();
  ASSERT_NE(platform_->window(1), nullptr) << "the window closed";
  EXPECT_FALSE(Notice(FrontTab()).is_shown());
  // For the test's report (--gtest_output=xml).
  for (const auto& [name, look] : {std::pair{"before", before}, {"in", in}, {"after", Look()}}) {
    std::ostringstream text;
    text << look;
    RecordProperty(name, text.str());
  }
  if (way.leave == PressEscapeWhileThePageHangs) {
    webkit_web_view_terminate_web_process(ViewOfTab(1));
  } else if (way.leave != CloseTheTab) {
    EXPECT_TRUE(WaitFor([&] { return RunScript(1, "document.fullscreenElement") == "null"; }));
  }
}

using T = WaysOutOfFullScreenTest;
INSTANTIATE_TEST_SUITE_P(
    Cases, WaysOutOfFullScreenTest,
    ::testing::Values(WayOut{"Esc", false, T::PressEscape},
                      WayOut{"EscMaximised", true, T::PressEscape},
                      WayOut{"EscWhileThePageTakesEveryKey", false,
                             T::PressEscapeWhileThePageTakesEveryKey},
                      WayOut{"EscWhileThePageHangs", false, T::PressEscapeWhileThePageHangs},
                      WayOut{"ThePagesExitFullscreen", false, T::ExitFullscreen},
                      WayOut{"TheTabClosed", false, T::CloseTheTab},
                      WayOut{"AnotherTabShown", false, T::ShowAnotherTab},
                      WayOut{"ThePageNavigatesAway", false, T::NavigateAway},
                      WayOut{"ItsProcessEnds", false, T::EndTheProcess}),
    [](const auto& test) { return std::string(test.param.name); });

// Without a window manager the program covers the monitor itself.
TEST_F(FullScreenTest, WithoutAWindowManagerTheWindowCoversTheMonitorAndComesBack) {
  ASSERT_TRUE(WaitForPaintedFrames({gtk_widget_get_frame_clock(GTK_WIDGET(window()))}));
  const WindowLook before = Look();
  EnterFullScreen();
  const GdkRectangle screen = ScreenSize();
  EXPECT_EQ(RunScript(1, "innerWidth + 'x' + innerHeight"),
            std::to_string(screen.width) + "x" + std::to_string(screen.height));
  int x = -1, y = -1;
  gtk_window_get_position(window(), &x, &y);
  EXPECT_EQ(x, screen.x);
  EXPECT_EQ(y, screen.y);
  PressKey(PageOfTab(1).page()->widget(), GDK_KEY_Escape);
  EXPECT_TRUE(WaitFor([&] { return !main_window().full_screen() && Look() == before; }))
      << "before: " << before << "\nafter:  " << Look();
  EXPECT_NE(platform_->window(1), nullptr);
}

}  // namespace
}  // namespace tavern::testing
