#include <gtest/gtest.h>

#include <string>

#include "gtk/page/engine_page.h"
#include "gtk/page_input.h"
#include "gtk/program_fixture.h"

// Xlib's macros clash with names of gtkmm's: after every other header.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace tavern::testing {
namespace {

// Types `text` (any characters) as keys: each character on a key code
// that has no symbol of its own, mapped to it for the moment, so that the
// entry's input method commits it as it commits a composed character.
void TypeCharacters(const std::string& text) {
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
  int min_code = 0, max_code = 0;
  XDisplayKeycodes(display, &min_code, &max_code);
  int per_code = 0;
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(min_code),
                                    max_code - min_code + 1, &per_code);
  int spare = 0;
  for (int code = max_code; code >= min_code && spare == 0; --code) {
    bool empty = true;
    for (int j = 0; j < per_code; ++j) empty = empty && map[(code - min_code) * per_code + j] == 0;
    if (empty) spare = code;
  }
  XFree(map);
  ASSERT_NE(spare, 0) << "no free key code";
  for (const char* p = text.c_str(); *p != '\0'; p = g_utf8_next_char(p)) {
    const guint keyval = gdk_unicode_to_keyval(g_utf8_get_char(p));
    if (static_cast<unsigned char>(*p) < 0x80) {
      PageInput::Press(keyval);
      continue;
    }
    KeySym symbols[2] = {keyval, keyval};
    XChangeKeyboardMapping(display, spare, 2, symbols, 1);
    XSync(display, False);
    ASSERT_TRUE(WaitFor([&] {
      GdkKeymapKey* keys = nullptr;
      gint count = 0;
      const bool mapped = gdk_keymap_get_entries_for_keyval(keymap, keyval, &keys, &count) &&
                          count > 0 && static_cast<int>(keys[0].keycode) == spare;
      g_free(keys);
      return mapped;
    }));
    XTestFakeKeyEvent(display, static_cast<unsigned>(spare), True, CurrentTime);
    XTestFakeKeyEvent(display, static_cast<unsigned>(spare), False, CurrentTime);
    // GDK reads the key by the mapping it has when it takes the event:
    // before the next character changes it.
    DeliverInput();
  }
  KeySym nothing[2] = {0, 0};
  XChangeKeyboardMapping(display, spare, 2, nothing, 1);
  XSync(display, False);
}

std::string Rows() {
  std::string rows;
  for (int row = 1; row <= 150; ++row) {
    std::string cell = "第" + std::to_string(row) + "行 酒馆闲谈";
    if (row == 3) cell += " 公会大厅集合";
    if (row == 70) cell += " 今晚公会大厅见 Tavern";
    if (row == 140) cell += " 公会大厅 TAVERN";
    rows += "<tr><td>" + cell + "</td></tr>";
  }
  return rows;
}

class FindTest : public ProgramOnGtk {
 protected:
  void SetUp() override {
    server_.AddPage(
        "/thread", "text/html",
        Page("公会论坛",
             "<p id=text style=\"font-size:20px\">公会论坛 长帖</p><table>" + Rows() + "</table>"));
    server_.AddPage("/other", "text/html", Page("Other", "<p>other</p>"));
    WriteHomePage(server_.Url("/thread"));
    ASSERT_TRUE(Start());
  }
  gtk::FindBox& FindBoxOf(int k) {
    return dynamic_cast<gtk::EnginePage&>(*PageOfTab(k).page()).find_box();
  }
  GtkWidget* FindEntryOf(int k) { return GTK_WIDGET(FindBoxOf(k).entry().gobj()); }
  void OpenFindBoxFromThePage() {
    PageInput(ViewOfTab(1), [this](const std::string& s) {
      return RunScript(1, s);
    }).ClickElement("text");
    PressKey(GTK_WIDGET(ViewOfTab(1)), GDK_KEY_f, GDK_CONTROL_MASK);
    ASSERT_TRUE(WaitFor([&] { return FindBoxOf(1).entry().has_focus(); }));
    // Keys go where the pointer is, and it is put over the box: the box
    // must have its place first.
    WaitForAFrame();
  }
  // Waits until the window has been laid out and painted once from now.
  void WaitForAFrame() {
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(main_window().window().gobj()));
    ASSERT_NE(clock, nullptr);
    EXPECT_TRUE(WaitForPaintedFrames({clock}));
  }
  bool CountReads(const std::string& text) {
    return WaitFor([&] { return FindBoxOf(1).count_text() == text; });
  }
  void Retype(const std::string& text) {
    FindBoxOf(1).entry().select_region(0, -1);
    PressKey(FindEntryOf(1), GDK_KEY_BackSpace);
    TypeCharacters(text);
  }
};

TEST_F(FindTest, FindsTypedChineseAndStepsThroughTheMatches) {
  OpenFindBoxFromThePage();
  TypeCharacters("公会大厅");
  EXPECT_EQ(FindBoxOf(1).entry().get_text(), "公会大厅");
  EXPECT_TRUE(CountReads("1/3"));
  PressKey(FindEntryOf(1), GDK_KEY_Return);
  EXPECT_TRUE(CountReads("2/3"));
  EXPECT_EQ(RunScript(1, "window.getSelection().toString()"), "公会大厅");
  PressKey(FindEntryOf(1), GDK_KEY_Return);
  EXPECT_TRUE(CountReads("3/3"));
  PressKey(FindEntryOf(1), GDK_KEY_Return);
  EXPECT_TRUE(CountReads("1/3")) << "it wraps";
  PressKey(FindEntryOf(1), GDK_KEY_Return, GDK_SHIFT_MASK);
  EXPECT_TRUE(CountReads("3/3")) << "Shift+Enter goes back";
}

TEST_F(FindTest, IgnoresCaseAndSaysWhenNothingMatches) {
  OpenFindBoxFromThePage();
  TypeCharacters("tavern");
  EXPECT_TRUE(CountReads("1/2"));
  Retype("龙虾");
  EXPECT_TRUE(CountReads("无匹配"));
  PressKey(FindEntryOf(1), GDK_KEY_Return);
  EXPECT_TRUE(CountReads("无匹配"));
}

TEST_F(FindTest, EscClosesTheBoxAndTheFocusGoesBackToThePage) {
  OpenFindBoxFromThePage();
  TypeCharacters("公会");
  ASSERT_TRUE(CountReads("1/4"));
  PressKey(FindEntryOf(1), GDK_KEY_Escape);
  EXPECT_TRUE(WaitFor([&] { return gtk_widget_has_focus(GTK_WIDGET(ViewOfTab(1))); }));
  EXPECT_FALSE(FindBoxOf(1).is_open());
  EXPECT_TRUE(platform_->window(1) != nullptr) << "Esc in the find box keeps the window";
  // Opened again, it holds its text and finds it again.
  PressKey(GTK_WIDGET(ViewOfTab(1)), GDK_KEY_f, GDK_CONTROL_MASK);
  ASSERT_TRUE(WaitFor([&] { return FindBoxOf(1).entry().has_focus(); }));
  EXPECT_EQ(FindBoxOf(1).entry().get_text(), "公会");
  EXPECT_TRUE(CountReads("1/4"));
}

TEST_F(FindTest, TheBoxStaysWithItsTab) {
  OpenFindBoxFromThePage();
  TypeCharacters("公会");
  ASSERT_TRUE(CountReads("1/4"));
  WaitForAFrame();
  GtkAllocation page_before;
  gtk_widget_get_allocation(GTK_WIDGET(ViewOfTab(1)), &page_before);
  int x = -1, y = -1;
  ASSERT_TRUE(
      gtk_widget_translate_coordinates(FindEntryOf(1), GTK_WIDGET(ViewOfTab(1)), 0, 0, &x, &y));
  EXPECT_GT(x, page_before.width / 2) << "over the page's right half";
  EXPECT_GE(y, 0) << "inside the page";
  EXPECT_LT(y, 40) << "at its top";

  OpenTyped(server_.Url("/other"));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/other")));
  EXPECT_TRUE(WaitFor([&] { return !gtk_widget_get_mapped(FindEntryOf(1)); }));
  EXPECT_FALSE(FindBoxOf(2).is_open()) << "the new tab has a box of its own";
  ClickTab(1);
  EXPECT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(FindEntryOf(1)); }));
  EXPECT_EQ(FindBoxOf(1).entry().get_text(), "公会");
  GtkAllocation page_after;
  gtk_widget_get_allocation(GTK_WIDGET(ViewOfTab(1)), &page_after);
  EXPECT_EQ(page_after.width, page_before.width) << "the page keeps its place and size";
  EXPECT_EQ(page_after.height, page_before.height);
  if (const char* shot = g_getenv("TAVERN_FIND_SCREENSHOT")) {
    // For a person to look at: the engine tells nothing of when its last
    // drawing of the page is on screen.
    Linger(std::chrono::milliseconds(500));
    const std::string command = std::string("import -window root ") + shot;
    EXPECT_EQ(std::system(command.c_str()), 0);
  }
}

}  // namespace
}  // namespace tavern::testing
