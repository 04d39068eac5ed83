// The previous run's pages offered on the real program: the status bar's
// notice names them and brings them back when clicked.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gtk/program_fixture.h"
#include "storage/session_record.h"

namespace tavern::testing {
namespace {

class PreviousPagesOnGtk : public ProgramOnGtk {
 protected:
  void SetUp() override {
    for (const char* path : {"/a", "/b", "/c"})
      server_.AddPage(path, "text/html", Page(path, path));
    WriteHomePage(server_.Url("/a"));
    // As a normal end left them: pages whose state this engine cannot take
    // load their address.
    const std::string folder = std::string(g_get_user_state_dir()) + "/tavern-browser";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    const SessionRecord previous{{{server_.Url("/b"), ""}, {server_.Url("/c"), ""}}, 1, ""};
    std::ofstream(folder + "/previous.session", std::ios::binary) << EncodeSession(previous);
    chmod((folder + "/previous.session").c_str(), 0600);
    ASSERT_TRUE(Start());
  }
};

TEST_F(PreviousPagesOnGtk, AreOfferedInTheStatusBarAndComeBackWhenItIsClicked) {
  EXPECT_EQ(boxes().size(), 1);
  ASSERT_NE(status_bar().notice_label(), nullptr);
  EXPECT_EQ(status_bar().notice_label()->get_text(),
            "上次的 2 个页面：点击此处或按 Ctrl+Shift+T 恢复");
  EXPECT_EQ(server_.RequestCount("/b"), 0) << "offered, not opened";

  Click(GTK_WIDGET(status_bar().notice_label()->gobj()));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 3; }));
  EXPECT_TRUE(WaitLoaded(3, server_.Url("/c")));
  EXPECT_TRUE(WaitFor([&] { return tabs().CurrentTab() == 3 && IsOnScreen(3); }));
  EXPECT_EQ(status_bar().notice_label()->get_text(), "已恢复 2 个页面");
  // The page not shown came back asleep: its tab is there, its page asks
  // for nothing until it is shown.
  EXPECT_TRUE(PageOfTab(2).Asleep());
  EXPECT_EQ(PageOfTab(2).url(), server_.Url("/b"));
  EXPECT_EQ(server_.RequestCount("/b"), 0);
  ClickTab(2);
  EXPECT_TRUE(WaitLoaded(2, server_.Url("/b")));
  EXPECT_EQ(server_.RequestCount("/b"), 1);
}

}  // namespace
}  // namespace tavern::testing
