/*
 * Checks that a page asking for the whole screen, or F11, gives the screen to the page alone, and
 * that each way back out restores the window exactly. FullScreenTest serves a game page as the
 * home page and starts the program in SetUp; Look snapshots the window's frame, size, maximised
 * state, whether every bar is mapped and the front page's allocation, so before and after states
 * compare with ==. FullScreenUnderOpenboxTest starts a window manager first and waits until it
 * frames the window. Parameterised suites pass static functions as the ways out, and the video
 * tests judge drawing by reading the pixel at the video's centre from the root window.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "gtk/media_clips.h"
#include "gtk/page/engine_page.h"
#include "gtk/page/processes/page_drawing.h"
#include "gtk/page_input.h"
#include "gtk/program_fixture.h"
#include "gtk/window_manager.h"

namespace tavern::testing {
namespace {

// A page with an element that asks for the whole screen when clicked; it
// takes every key while `takeKeys` is set.
std::string GamePage() {
  // The keydown listener runs in the capture phase (third argument true) and records each key as
  // "key," whether or not takeKeys blocks its default, so pressing f then Escape leaves keys as
  // "f,Escape,". The button asks for the whole document element to have the screen.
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
  // Only monitor 0 is measured; the tests treat it as the screen.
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
    // GdkRectangle has no ==, so each rectangle is compared field by field.
    const auto same = [](const GdkRectangle& r, const GdkRectangle& s) {
      return r.x == s.x && r.y == s.y && r.width == s.width && r.height == s.height;
    };
    return same(a.frame, b.frame) && a.width == b.width && a.height == b.height &&
           a.maximised == b.maximised && a.bars_shown == b.bars_shown && same(a.page, b.page);
  }
  // The text printed when a wait fails and recorded as a report property.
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
    // Only the MAXIMIZED bit of the GDK window state is kept.
    look.maximised = gdk_window_get_state(gdk_window) & GDK_WINDOW_STATE_MAXIMIZED;
    Gtk::MenuBar* menu_bar = main_window().menus().menu_bar();
    // Bars count as shown only when all four are mapped; a window without a menu bar counts as
    // having it shown.
    look.bars_shown = (menu_bar == nullptr || menu_bar->get_mapped()) &&
                      Mapped(GTK_WIDGET(toolbar().toolbar().gobj())) &&
                      Mapped(GTK_WIDGET(tab_view().widget().gobj())) &&
                      Mapped(GTK_WIDGET(status_bar().row().gobj()));
    // page stays zero unless exactly one page is on screen: FrontTab gives 0 for none and -1 for
    // two.
    const int front = FrontTab();
    if (front > 0) gtk_widget_get_allocation(PageOfTab(front).page()->placed_widget(), &look.page);
    return look;
  }

  bool CoversTheScreen() {
    const GdkRectangle screen = ScreenSize();
    int width = 0, height = 0;
    gtk_window_get_size(window(), &width, &height);
    // Compares size only, not position; the position is checked separately where no window manager
    // runs.
    return width == screen.width && height == screen.height;
  }

  // Clicks the page's element that asks for the whole screen, and waits
  // until the page and the window have it.
  void EnterFullScreen(int k = 1) {
    // The click is made by PageInput on tab k's view, which is handed a way to run scripts in that
    // tab.
    PageInput(ViewOfTab(k), [this, k](const std::string& s) {
      return RunScript(k, s);
    }).ClickElement("full");
    // All three must hold together: the program's full-screen state, the window's size and the
    // page's own fullscreenElement. The failure message prints the window's look at that moment.
    ASSERT_TRUE(WaitFor([&] {
      return main_window().full_screen() && CoversTheScreen() &&
             RunScript(k, "document.fullscreenElement !== null") == "true";
    })) << Look();
    // Waiting for painted frames lets later looks and pixel reads see the new layout rather than
    // the old one.
    ASSERT_TRUE(WaitForPaintedFrames({gtk_widget_get_frame_clock(GTK_WIDGET(window()))}));
  }

  gtk::PageNotice& Notice(int k) {
    // The reference dynamic_cast throws std::bad_cast when the tab's page is not an EnginePage.
    return dynamic_cast<gtk::EnginePage&>(*PageOfTab(k).page()).notice();
  }
};

// Under a window manager, as members run it.
class FullScreenUnderOpenboxTest : public FullScreenTest {
 protected:
  void SetUp() override {
    // The manager is a member, made before SetUp runs, so its state can be checked before the
    // program starts.
    ASSERT_TRUE(manager_.running());
    FullScreenTest::SetUp();
    ASSERT_TRUE(WaitFor([&] {
      // Allowed actions being set and the frame's height passing this bound are taken as the sign
      // that the manager has framed the window.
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

TEST_F(FullScreenUnderOpenboxTest, F11GivesTheShownPageTheScreenAndF11OrEscTakesItBack) {
  const WindowLook before = Look();
  ASSERT_TRUE(before.bars_shown);
  // Enters twice, leaving by F11 the first time and by Escape the second; each round must end in
  // the same look as before, so the second starts from the same state as the first.
  for (const guint way_out : {GDK_KEY_F11, GDK_KEY_Escape}) {
    // F11 goes to the address box, so it is the program that handles it, not the page.
    PressKey(GTK_WIDGET(address_box().entry().gobj()), GDK_KEY_F11);
    // The bars out of sight and the page alone over the whole screen.
    EXPECT_TRUE(WaitFor([&] {
      const WindowLook in = Look();
      return main_window().full_screen() && CoversTheScreen() && !in.bars_shown &&
             in.page.width == ScreenSize().width && in.page.height == ScreenSize().height;
    })) << Look();
    PageInput::Press(way_out);
    EXPECT_TRUE(WaitFor([&] { return !main_window().full_screen() && Look() == before; }))
        << Look();
  }
}

// Declared ahead so that WayOut can hold a pointer to a function taking this fixture.
class WaysOutOfFullScreenTest;

// The engine takes Esc and F for itself while a page has the screen; once
// out, the page has them again.
TEST_F(FullScreenUnderOpenboxTest, OutOfFullScreenThePageHasItsKeysAgain) {
  EnterFullScreen();
  PageInput::Press(GDK_KEY_Escape);
  ASSERT_TRUE(WaitFor([&] {
    return !main_window().full_screen() && RunScript(1, "document.fullscreenElement") == "null";
  }));
  // Clears what the page recorded while entering and leaving; "; 1" gives the script a plain value
  // to return.
  RunScript(1, "keys = ''; 1");
  PageInput::Press(GDK_KEY_f);
  PageInput::Press(GDK_KEY_Escape);
  // Both keys reach the page's listener in order, which shows the engine no longer keeps Esc and F
  // for itself.
  EXPECT_TRUE(WaitFor([&] { return RunScript(1, "keys") == "f,Escape,"; })) << RunScript(1, "keys");
  // Pressing Escape must not have closed the main window.
  EXPECT_NE(platform_->window(1), nullptr);
}

struct WayOut {
  const char* name;
  // Whether the window is maximised before the page takes the screen.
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
    // The assignment's value is true, so "true" shows the script ran before Escape is pressed.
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
    // The page has sent its synchronous request, so its script is about to start the endless loop
    // and the page's process will not answer the key.
    ASSERT_TRUE(WaitFor([&] { return test.server_.RequestCount("/spin") == 1; }));
    PageInput::Press(GDK_KEY_Escape);
  }
  static void ExitFullscreen(WaysOutOfFullScreenTest& test) {
    // "; 1" gives the script a plain value to return.
    test.RunScript(1, "document.exitFullscreen(); 1");
  }
  // The tab's menu, which the strip offers outside full screen.
  static void CloseTheTab(WaysOutOfFullScreenTest& test) {
    // The close item is found by caption in the window's definition and its selection is raised
    // directly.
    test.main_window().RaiseMenuItemSelected(FindMenuItem(MainWindowDefinition(), "关闭当前页"));
  }
  // Tab 2 is the second tab the test opens behind the first.
  static void ShowAnotherTab(WaysOutOfFullScreenTest& test) { test.tabs().SetCurrentTab(2); }
  static void NavigateAway(WaysOutOfFullScreenTest& test) {
    test.RunScript(1, "location.href = '" + test.server_.Url("/other") + "'; 1");
  }
  static void EndTheProcess(WaysOutOfFullScreenTest& test) {
    // Ends tab 1's page process while it holds the screen.
    webkit_web_view_terminate_web_process(test.ViewOfTab(1));
  }
};

TEST_P(WaysOutOfFullScreenTest, GiveTheWindowBackAsItWas) {
  const WayOut& way = GetParam();
  // A second tab, behind the first.
  OpenTyped(server_.Url("/other"));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/other")));
  // The page in tab 1 is the one that takes the screen, with tab 2 behind it.
  tabs().SetCurrentTab(1);
  ASSERT_TRUE(WaitFor([&] { return FrontTab() == 1; }));
  if (way.maximised) {
    gtk_window_maximize(window());
    ASSERT_TRUE(WaitFor([&] {
      const WindowLook look = Look();
      // The window must reach the screen's width and the page a width past this bound before it
      // counts as maximised.
      return look.maximised && look.width == ScreenSize().width && look.page.width > 957;
    }));
  }
  // The snapshot is taken only after a frame has been painted at the settled size.
  ASSERT_TRUE(WaitForPaintedFrames({gtk_widget_get_frame_clock(GTK_WIDGET(window()))}));
  const WindowLook before = Look();
  EnterFullScreen();
  const WindowLook in = Look();

  way.leave(*this);
  // The window must be out of full screen and look the same in every field as it did before.
  ASSERT_TRUE(WaitFor([&] { return !main_window().full_screen() && Look() == before; }))
      << "before: " << before << "\nafter:  " << Look();
  ASSERT_NE(platform_->window(1), nullptr) << "the window closed";
  // The page now in front must show no notice of the way out.
  EXPECT_FALSE(Notice(FrontTab()).is_shown());
  // For the test's report (--gtest_output=xml).
  for (const auto& [name, look] : {std::pair{"before", before}, {"in", in}, {"after", Look()}}) {
    std::ostringstream text;
    text << look;
    RecordProperty(name, text.str());
  }
  // A hanging page cannot answer scripts, so its process is ended to stop the loop; after
  // CloseTheTab the page that held the screen is gone, so only the other ways check the page's own
  // state.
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
  // The snapshot must follow a painted frame, or a layout still settling would differ from the
  // look after.
  ASSERT_TRUE(WaitForPaintedFrames({gtk_widget_get_frame_clock(GTK_WIDGET(window()))}));
  const WindowLook before = Look();
  EnterFullScreen();
  const GdkRectangle screen = ScreenSize();
  EXPECT_EQ(RunScript(1, "innerWidth + 'x' + innerHeight"),
            std::to_string(screen.width) + "x" + std::to_string(screen.height));
  int x = -1, y = -1;
  gtk_window_get_position(window(), &x, &y);
  // With no manager to place it, the window's position must be the monitor's origin.
  EXPECT_EQ(x, screen.x);
  EXPECT_EQ(y, screen.y);
  // Escape is sent through X to the page's own widget.
  PressKey(PageOfTab(1).page()->widget(), GDK_KEY_Escape);
  EXPECT_TRUE(WaitFor([&] { return !main_window().full_screen() && Look() == before; }))
      << "before: " << before << "\nafter:  " << Look();
  EXPECT_NE(platform_->window(1), nullptr);
}

// A video of a red picture, and what takes the screen when the page's button
// is clicked: `full` names it in the page's script.
struct VideoCase {
  const char* name;
  const char* full;
};

void PrintTo(const VideoCase& video_case, std::ostream* out) { *out << video_case.name; }

bool Red(guint32 colour) {
  // The colour is packed as 0xRRGGBB: red above 0xc0 and green and blue below 0x40, so 0xff1010
  // counts as red and 0x808080 does not.
  return (colour >> 16) > 0xc0 && ((colour >> 8) & 0xff) < 0x40 && (colour & 0xff) < 0x40;
}

// The colour the screen shows at `x`,`y`.
guint32 ColourOnScreenAt(int x, int y) {
  GdkPixbuf* pixel = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
  // A failed read gives 0, which Red rejects, so the wait goes on.
  if (pixel == nullptr) return 0;
  const guchar* rgb = gdk_pixbuf_get_pixels(pixel);
  // The first three bytes of the one pixel are taken as red, green and blue.
  const guint32 colour = (guint32{rgb[0]} << 16) | (guint32{rgb[1]} << 8) | rgb[2];
  g_object_unref(pixel);
  return colour;
}

// A page with a video of a red picture, on the screen by the page's button:
// `full` says what takes the screen, in the page's script.
class VideoPageTest : public FullScreenUnderOpenboxTest {
 protected:
  void SetUpVideo(const std::string& full) {
    // Long enough to be playing all through the test, as a film is.
    Clip clip = MakeClip(ClipKind::kWebm, 440, run_directory(), ClipPicture::kRed, 60);
    // With no clip the test is skipped, and why_not says why.
    if (clip.bytes.empty()) GTEST_SKIP() << "the clip cannot be made here: " << clip.why_not;
    server_.AddPage("/clip", clip.media_type, clip.bytes);
    const std::string video =
        "<video id=clip src=/clip controls muted autoplay width=320 height=240></video>";
    server_.AddPage("/video", "text/html", Page("Video", video));
    // The player page holds the same video directly and, in a same-origin frame, through the
    // /video page; the button unmutes both and then runs `full`. The style makes the video fill
    // the player when the player has the screen.
    server_.AddPage(
        "/player", "text/html",
        Page("Player",
             "<style>#player:fullscreen video { width: 100%; height: 100% }</style>"
             "<button id=full style=\"font-size:30px\">full</button>"
             "<div id=player>" +
                 video +
                 "</div>"
                 "<iframe id=frame src=/video width=400 height=300 allowfullscreen></iframe>"
                 "<script>const frame = document.getElementById('frame');"
                 "document.getElementById('full').onclick = () => {"
                 " for (const video of [document.getElementById('clip'),"
                 "  frame.contentDocument.getElementById('clip')]) video.muted = false;"
                 " " +
                 full + "; };</script>"));
    // Pages are added before the base SetUp, which starts the program on the game page; the player
    // then opens as tab 2 and must be the page in front.
    FullScreenUnderOpenboxTest::SetUp();
    OpenTyped(server_.Url("/player"));
    ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
    ASSERT_TRUE(WaitLoaded(2, server_.Url("/player")));
    ASSERT_TRUE(WaitFor([&] { return FrontTab() == 2; }));
  }

  // The middle of the video in the page, on the screen.
  Point VideoOnScreen() {
    // The script gives the video's centre as "x y" in the page's viewport; adding the view's GDK
    // window origin gives screen coordinates, e.g. centre 170 130 at origin 10,100 gives 180,230.
    std::istringstream numbers(RunScript(
        2,
        "(() => { const r = document.getElementById('clip').getBoundingClientRect();"
        " return Math.round(r.left + r.width / 2) + ' ' + Math.round(r.top + r.height / 2);"
        " })()"));
    int x = -1, y = -1;
    numbers >> x >> y;
    int origin_x = 0, origin_y = 0;
    gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(ViewOfTab(2))), &origin_x, &origin_y);
    return {origin_x + x, origin_y + y};
  }

  bool VideoShownInTheWindow() {
    const Point video = VideoOnScreen();
    return Red(ColourOnScreenAt(video.x, video.y));
  }

  WebKitHardwareAccelerationPolicy Drawing() {
    // The hardware acceleration policy is read from tab 2's engine settings.
    return webkit_settings_get_hardware_acceleration_policy(
        webkit_web_view_get_settings(ViewOfTab(2)));
  }
};

// A video given the screen shows its picture there, whichever way it got
// it, and once out the page goes on in the window as before.
class VideoFullScreenTest : public VideoPageTest, public ::testing::WithParamInterface<VideoCase> {
 protected:
  void SetUp() override { SetUpVideo(GetParam().full); }
};

TEST_P(VideoFullScreenTest, ShowsItsPictureAndThePageGoesOnAfter) {
  // The picture must show in the window before full screen, or the later checks would prove
  // nothing.
  ASSERT_TRUE(WaitFor([&] { return VideoShownInTheWindow(); }))
      << "the video's picture is not drawn in the window";
  const WebKitHardwareAccelerationPolicy before = Drawing();

  ASSERT_NO_FATAL_FAILURE(EnterFullScreen(2));
  const GdkRectangle screen = ScreenSize();
  // The middle of the monitor, e.g. 960,540 on a 1920x1080 screen at 0,0.
  const int middle_x = screen.x + screen.width / 2, middle_y = screen.y + screen.height / 2;
  EXPECT_TRUE(WaitFor([&] { return Red(ColourOnScreenAt(middle_x, middle_y)); }))
      << "on screen: " << std::hex << ColourOnScreenAt(middle_x, middle_y);

  PageInput::Press(GDK_KEY_Escape);
  ASSERT_TRUE(WaitFor([&] {
    return !main_window().full_screen() && RunScript(2, "document.fullscreenElement") == "null";
  }));
  // Drawn as before (on the CPU where OpenGL is software), by the page's
  // own process: its video is still there and shows its picture.
  EXPECT_TRUE(WaitFor([&] { return Drawing() == before; }));
  // The title shows the page is still the player, and a null error shows its video still works.
  EXPECT_EQ(RunScript(2, "document.title + ' ' + (document.getElementById('clip').error === null)"),
            "Player true");
  EXPECT_TRUE(WaitFor([&] { return VideoShownInTheWindow(); }))
      << "the video's picture is not drawn in the window after";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoFullScreenTest,
    ::testing::Values(VideoCase{"TheVideoElement",
                                "document.getElementById('clip').requestFullscreen()"},
                      // The way of the engine's own full screen button on a video's controls.
                      VideoCase{"TheEnginesVideoControls",
                                "document.getElementById('clip').webkitEnterFullscreen()"},
                      VideoCase{"TheVideoInAFrame",
                                "frame.contentDocument.getElementById('clip').requestFullscreen()"},
                      VideoCase{"APlayerAroundTheVideo",
                                "document.getElementById('player').requestFullscreen()"}),
    [](const auto& test) { return std::string(test.param.name); });

// The other ways out of a video's full screen: the page is drawn as before,
// by a process that still runs.
struct VideoWayOut {
  const char* name;
  // The class keyword declares VideoWaysOutTest here, before its definition below.
  void (*leave)(class VideoWaysOutTest& test);
  // The title the page must have after the way out.
  const char* title_after;
};

void PrintTo(const VideoWayOut& way, std::ostream* out) { *out << way.name; }

class VideoWaysOutTest : public VideoPageTest, public ::testing::WithParamInterface<VideoWayOut> {
 public:
  static void ExitFullscreen(VideoWaysOutTest& test) {
    test.RunScript(2, "document.exitFullscreen(); 1");
  }
  static void NavigateAway(VideoWaysOutTest& test) {
    test.RunScript(2, "location.href = '/other'; 1");
  }
  // Tab 1 is brought forward, putting the video's page behind it while it holds the screen.
  static void ShowAnotherTab(VideoWaysOutTest& test) { test.tabs().SetCurrentTab(1); }

 protected:
  void SetUp() override { SetUpVideo("document.getElementById('clip').requestFullscreen()"); }
};

TEST_P(VideoWaysOutTest, DrawThePageAsBefore) {
  const WebKitHardwareAccelerationPolicy before = Drawing();
  ASSERT_NO_FATAL_FAILURE(EnterFullScreen(2));
  GetParam().leave(*this);
  ASSERT_TRUE(WaitFor([&] { return !main_window().full_screen(); }));
  // A page behind another tab hears that it left when it is shown again.
  tabs().SetCurrentTab(2);
  // The policy must return to the one read before full screen.
  EXPECT_TRUE(WaitFor([&] { return Drawing() == before; }));
  // Waits for the title the way out leads to, printing the one found on failure.
  EXPECT_TRUE(WaitFor([&] { return RunScript(2, "document.title") == GetParam().title_after; }))
      << RunScript(2, "document.title");
}

using V = VideoWaysOutTest;
INSTANTIATE_TEST_SUITE_P(
    Cases, VideoWaysOutTest,
    ::testing::Values(VideoWayOut{"ThePagesExitFullscreen", V::ExitFullscreen, "Player"},
                      VideoWayOut{"ThePageNavigatesAway", V::NavigateAway, "Other"},
                      VideoWayOut{"AnotherTabShown", V::ShowAnotherTab, "Player"}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace tavern::testing
