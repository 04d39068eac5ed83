#include <gtest/gtest.h>
#include <unistd.h>

#include <map>

#include "gtk/proc_stat.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

// The CPU time (in clock ticks) of each process below this one: the
// engine's web and network processes.
std::map<int, long> ChildCpuTimes() {
  std::map<int, long> times;
  for (const int child : LiveDescendantsOf(getpid())) {
    const std::vector<std::string> fields = StatFields("/proc/" + std::to_string(child));
    if (fields.size() > 12) times[child] = std::stol(fields[11]) + std::stol(fields[12]);
  }
  return times;
}

// The child process that burns the most CPU over half a second; 0 if none.
int BusiestChild() {
  const std::map<int, long> before = ChildCpuTimes();
  Linger(std::chrono::milliseconds(500));
  int busiest = 0;
  long most = 0;
  for (const auto& [pid, time] : ChildCpuTimes()) {
    const auto was = before.find(pid);
    const long used = time - (was == before.end() ? 0 : was->second);
    if (used > most) {
      most = used;
      busiest = pid;
    }
  }
  return busiest;
}

bool Running(int pid) { return ChildCpuTimes().count(pid) != 0; }

// A page whose script never ends, in the shown tab beside a page of another
// site that works (a page of its own site shares its process, and hangs too).
class UnresponsivePageTest : public ProgramOnGtk {
 protected:
  void SetUp() override {
    server_.AddPage("/home", "text/html", Page("Home", "<p>home</p>"));
    server_.AddPage("/hang", "text/html", Page("Hangs", "<p>hangs</p>"));
    WriteHomePage(server_.Url("/home"));
    ASSERT_TRUE(Start());
    OpenTyped(OtherSiteUrl("/hang"));
    ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
    ASSERT_TRUE(WaitLoaded(2, OtherSiteUrl("/hang")));
    ASSERT_TRUE(WaitFor([&] { return tabs().tab(2).caption.rfind("Hangs", 0) == 0; }));
    caption_ = tabs().tab(2).caption;
    // Not waited for: it never ends.
    webkit_web_view_evaluate_javascript(ViewOfTab(2), "setTimeout(() => { while (true) {} }, 0)",
                                        -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    // The user clicks into it; the engine finds that nothing answers.
    Linger(std::chrono::milliseconds(200));
    Click(GTK_WIDGET(ViewOfTab(2)));
    PressKey(GTK_WIDGET(ViewOfTab(2)), GDK_KEY_a);
    ASSERT_TRUE(WaitFor([&] { return StatusText() == "页面无响应"; }))
        << "status \"" << StatusText() << "\"";
    hung_ = BusiestChild();
    ASSERT_NE(hung_, 0) << "no busy engine process";
  }

  std::string caption_;
  int hung_ = 0;
};

TEST_F(UnresponsivePageTest, SaysSoAndRefreshEndsItsProcessAndLoadsItAgain) {
  EXPECT_EQ(tabs().tab(2).caption, caption_) << "the caption keeps its title";
  EXPECT_EQ(RunScript(1, "document.title"), "Home") << "the other tab answers";
  const int requests = server_.RequestCount("/hang");

  Click(toolbar().main_part(4));
  EXPECT_TRUE(WaitFor([&] { return !Running(hung_); })) << "the hung process still runs";
  EXPECT_TRUE(WaitLoaded(2, OtherSiteUrl("/hang")));
  EXPECT_EQ(RunScript(2, "document.title"), "Hangs") << "the page answers in a new process";
  EXPECT_EQ(server_.RequestCount("/hang"), requests + 1);
  EXPECT_TRUE(WaitFor([&] { return StatusText() == "准备就绪"; }));
}

TEST_F(UnresponsivePageTest, ClosingItsTabEndsItsProcess) {
  WhenPopupOpens([](Gtk::Menu& menu) { ChooseItem(menu, "关闭当前页"); });
  ClickTab(2, 3);
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 1; }));
  EXPECT_TRUE(WaitFor([&] { return !Running(hung_); })) << "the hung process still runs";
  EXPECT_EQ(RunScript(1, "document.title"), "Home");
}

}  // namespace
}  // namespace tavern::testing
