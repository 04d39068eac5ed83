// Many tabs opened and closed in one run: the program goes on and gives back
// what the closed tabs held.
#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "browsing/main_window_definition.h"
#include "gtk/proc_stat.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

// Cycles of a run; TAVERN_SOAK_CYCLES sets another count (scripts/soak).
int SoakCycles() {
  const char* cycles = std::getenv("TAVERN_SOAK_CYCLES");
  return cycles != nullptr && std::atoi(cycles) > 0 ? std::atoi(cycles) : 60;
}

// This process and every process it started, the engine's among them.
std::vector<int> ProcessTree() {
  std::map<int, std::vector<int>> children;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      const int pid = std::atoi(entry->d_name);
      if (pid <= 0) continue;
      const std::vector<std::string> fields = StatFields("/proc/" + std::to_string(pid));
      if (fields.size() >= 2 && fields[0] != "Z") children[std::stoi(fields[1])].push_back(pid);
    }
    closedir(proc);
  }
  std::vector<int> tree{getpid()};
  for (size_t i = 0; i < tree.size(); ++i) {
    for (int child : children[tree[i]]) tree.push_back(child);
  }
  return tree;
}

// The proportional set size of the process tree, in KiB: shared pages are
// counted once across it.
long TreePssKib() {
  long total = 0;
  for (int pid : ProcessTree()) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    for (std::string line; std::getline(rollup, line);) {
      if (line.rfind("Pss:", 0) == 0) total += std::atol(line.c_str() + 4);
    }
  }
  return total;
}

class SoakTest : public ProgramOnGtk {
 protected:
  void SetUp() override {
    server_.AddPage(
        "/home", "text/html",
        Page("Home", "<p>home</p><script>let a = new Array(1 << 16).fill(7);</script>"));
    WriteHomePage(server_.Url("/home"));
    ASSERT_TRUE(Start());
  }
  // Opens the page on another site than the home page's in a new tab and
  // closes it with the tab strip's menu. On the home page's site the tab
  // would share the first tab's engine process, which keeps some tens of
  // MiB of what its pages held (measured: 40 to 60 MiB after 60 cycles as
  // after 300) instead of ending.
  void OpenAndClose() {
    OpenTyped(OtherSiteUrl("/home"));
    ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
    ASSERT_TRUE(WaitLoaded(2, OtherSiteUrl("/home")));
    WhenPopupOpens([](Gtk::Menu& menu) { ChooseItem(menu, "关闭当前页"); });
    ClickTab(2, 3);
    ASSERT_TRUE(WaitFor([&] { return boxes().size() == 1; }));
  }
  // Waits until the closed tabs' engine processes have ended.
  bool ProcessesEnded(size_t processes) {
    return WaitFor([&] { return ProcessTree().size() <= processes; });
  }
};

TEST_F(SoakTest, OpeningAndClosingATabManyTimesGivesTheMemoryBack) {
  const int cycles = SoakCycles();
  // The program, its first page's process, the spare page process kept for
  // the next site (made once the first page has loaded) and the engine's
  // helpers.
  ASSERT_TRUE(WaitFor([] { return PageProcessesUnder(getpid()).size() == 2; }));
  const size_t processes = ProcessTree().size();
  for (int i = 0; i < 10; ++i) ASSERT_NO_FATAL_FAILURE(OpenAndClose());
  ASSERT_TRUE(ProcessesEnded(processes));
  const long start = TreePssKib();

  for (int i = 0; i < cycles; ++i) {
    ASSERT_NO_FATAL_FAILURE(OpenAndClose()) << "cycle " << i;
  }
  EXPECT_TRUE(ProcessesEnded(processes)) << "a closed tab's engine process lives on";
  EXPECT_EQ(RunScript(1, "document.title"), "Home");
  // Caches and allocator slack move by some MiB whatever the count.
  const long margin = 16 * 1024 + start / 20;
  // The last closed tab's memory goes back some time after its process has
  // ended, later on a loaded machine: wait for it, within the wait's deadline.
  long end = 0;
  WaitFor([&] { return (end = TreePssKib()) <= start + margin; });
  EXPECT_LE(end, start + margin) << cycles << " cycles: " << start / 1024 << " MiB at the start, "
                                 << end / 1024 << " MiB at the end";
  RecordProperty("pss_start_kib", std::to_string(start));
  RecordProperty("pss_end_kib", std::to_string(end));
  std::cout << cycles << " cycles: PSS " << start / 1024 << " MiB -> " << end / 1024 << " MiB\n";
}

}  // namespace
}  // namespace tavern::testing
