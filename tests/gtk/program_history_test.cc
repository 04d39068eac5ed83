// The address box remembers: pages visited are offered under it as the
// member types, Down and Enter or a click open one, Esc closes only the
// list; a history file that cannot be read is set aside at the start.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/history_on_disk.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

namespace fs = std::filesystem;

fs::path HistoryFile() { return fs::path(g_get_user_data_dir()) / kHistoryFileName; }

class HistoryOnGtk : public ProgramOnGtk {
 protected:
  void SetUp() override {
    server_.AddPage("/home", "text/html", Page("home", "home"));
    server_.AddPage("/forum", "text/html", Page("Guild forum 公会论坛", "forum"));
    server_.AddPage("/wiki", "text/html", Page("Guild Wiki", "wiki"));
    WriteHomePage(server_.Url("/home"));
  }

  // Opens `path` in a new tab and waits until it has loaded.
  void Visit(const std::string& path) {
    OpenTyped(server_.Url(path));
    const int tab = boxes().size();
    ASSERT_TRUE(WaitLoaded(tab, server_.Url(path)));
  }

  // Types `text` into the empty address box, key by key, as the member does.
  void Type(const std::string& text) {
    Gtk::Entry& entry = address_box().entry();
    entry.grab_focus();
    entry.set_text("");
    for (const char c : text) PressKey(GTK_WIDGET(entry.gobj()), static_cast<guint>(c));
  }

  bool ListShown() { return address_box().SuggestionsShown(); }
  int ListedLines() {
    return static_cast<int>(address_box().suggestion_list().get_children().size());
  }
  void PressInBox(guint keyval) { PressKey(GTK_WIDGET(address_box().entry().gobj()), keyval); }
};

TEST_F(HistoryOnGtk, DownAndEnterOpenAPageOfferedWhileTyping) {
  ASSERT_TRUE(Start());
  Visit("/forum");
  Visit("/wiki");
  Type("wiki");
  ASSERT_TRUE(WaitFor([&] { return ListShown(); }));
  EXPECT_EQ(ListedLines(), 1);
  PressInBox(GDK_KEY_Down);
  PressInBox(GDK_KEY_Return);
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 4; }));
  EXPECT_TRUE(WaitLoaded(4, server_.Url("/wiki")));
  EXPECT_FALSE(ListShown());
}

TEST_F(HistoryOnGtk, EscClosesTheListAndNotTheWindow) {
  ASSERT_TRUE(Start());
  // The home page, whose load starts before the window, is a visit too.
  Type("home");
  ASSERT_TRUE(WaitFor([&] { return ListShown(); }));
  PressInBox(GDK_KEY_Escape);
  ASSERT_TRUE(WaitFor([&] { return !ListShown(); }));
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(main_window().window().gobj())));
  EXPECT_EQ(boxes().size(), 1);
}

TEST_F(HistoryOnGtk, AClickOnALineOpensItsPage) {
  ASSERT_TRUE(Start());
  Visit("/forum");
  Visit("/wiki");
  Visit("/wiki");
  Type("guild");
  ASSERT_TRUE(WaitFor([&] { return ListShown() && ListedLines() == 2; }));
  // The wiki, visited twice, comes first; the forum second.
  Gtk::ListBoxRow* second = address_box().suggestion_list().get_row_at_index(1);
  ASSERT_NE(second, nullptr);
  // Where the member sees it: laid out in the list's window.
  ASSERT_TRUE(WaitFor([&] { return second->get_allocated_width() > 1; }));
  Click(GTK_WIDGET(second->gobj()));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 5; }));
  EXPECT_TRUE(WaitLoaded(5, server_.Url("/forum")));
}

TEST_F(HistoryOnGtk, AFileThatCannotBeReadIsSetAsideAndTheNewOneIsPrivate) {
  // Whatever the umask the program starts with.
  const mode_t old_umask = umask(0);
  fs::create_directories(HistoryFile().parent_path());
  std::ofstream(HistoryFile(), std::ios::binary) << "no history here";
  ASSERT_TRUE(Start());
  ASSERT_TRUE(WaitFor([&] { return fs::exists(fs::path(HistoryFile().string() + ".broken")); }));
  Visit("/forum");
  Type("forum");
  EXPECT_TRUE(WaitFor([&] { return ListShown(); }));
  EXPECT_EQ(fs::status(HistoryFile()).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  umask(old_umask);
}

}  // namespace
}  // namespace tavern::testing
