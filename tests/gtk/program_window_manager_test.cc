#include <gtest/gtest.h>

#include <algorithm>

#include "gtk/program_fixture.h"
#include "gtk/window_manager.h"

namespace tavern::testing {
namespace {

// The program's windows under a window manager (openbox), which reads the
// window's type, its Motif functions and decorations, and its size hints.
class WindowManagerTest : public ProgramOnGtk {
 protected:
  void SetUp() override {
    server_.AddPage("/home", "text/html", Page("Home", "<p>home</p>"));
    WriteHomePage(server_.Url("/home"));
    ASSERT_TRUE(Start());
    ASSERT_TRUE(manager_.running());
  }

  static bool Allows(GtkWindow* window, const std::string& action) {
    const std::vector<std::string> actions = AllowedActions(window);
    return std::find(actions.begin(), actions.end(), action) != actions.end();
  }

  WindowManager manager_;
};

TEST_F(WindowManagerTest, TheMainWindowsBorderStaysFixedAndItMaximisesAndRestores) {
  Gtk::Window& window = main_window().window();
  GtkWindow* gtk_window = window.gobj();
  ASSERT_TRUE(WaitFor([&] { return Allows(gtk_window, "MAXIMIZE_HORZ"); }));
  const int width = window.get_width();
  const int height = window.get_height();
  const GdkRectangle frame = FrameOf(gtk_window);
  const int right = frame.x + frame.width - 1;
  const int bottom = frame.y + frame.height - 1;
  Drag({right, frame.y + frame.height / 2}, 100, 0);
  Drag({frame.x + frame.width / 2, bottom}, 0, 100);
  Drag({right, bottom}, 100, 100);
  Drag({frame.x, frame.y + frame.height / 2}, -100, 0);
  // The window manager takes the pointer's input in order: once a drag by
  // the title bar has moved the window down (which no drag above does),
  // the drags on the edges were seen.
  Drag({frame.x + frame.width / 2, frame.y + 8}, 40, 30);
  ASSERT_TRUE(WaitFor([&] { return FrameOf(gtk_window).y == frame.y + 30; }))
      << "the title bar did not move the window";
  EXPECT_EQ(window.get_width(), width);
  EXPECT_EQ(window.get_height(), height);

  window.maximize();
  ASSERT_TRUE(WaitFor([&] { return window.get_width() > width + 100; }))
      << "the window manager did not maximise the window";
  window.unmaximize();
  EXPECT_TRUE(
      WaitFor([&] { return window.get_width() == width && window.get_height() == height; }));
}

TEST_F(WindowManagerTest, TheSettingsWindowHasTheCloseBoxAlone) {
  std::vector<std::string> actions;
  WhenWindowOpens([&](GtkWindow* settings) {
    EXPECT_TRUE(WaitFor([&] { return Allows(settings, "CLOSE"); }));
    actions = AllowedActions(settings);
    EXPECT_GT(FrameOf(settings).height, gtk_widget_get_allocated_height(GTK_WIDGET(settings)))
        << "no title bar";
    PressKey(GTK_WIDGET(settings), GDK_KEY_Escape);
  });
  SelectMenu("首页设置(&G)");
  ASSERT_TRUE(WaitFor([&] { return !actions.empty() && OtherWindows().empty(); }));
  for (const char* offered : {"CLOSE", "MOVE"}) {
    EXPECT_NE(std::find(actions.begin(), actions.end(), offered), actions.end()) << offered;
  }
  for (const char* withheld : {"MINIMIZE", "MAXIMIZE_HORZ", "MAXIMIZE_VERT", "RESIZE"}) {
    EXPECT_EQ(std::find(actions.begin(), actions.end(), withheld), actions.end()) << withheld;
  }
}

}  // namespace
}  // namespace tavern::testing
