// Pages of one site share an engine process, pages of different sites never
// do: what a crash takes down, and what stays with each tab of a shared
// process. A spare process waits for the next tab on a new site.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "gtk/page/engine_page.h"
#include "gtk/page/processes/page_processes.h"
#include "gtk/page_process_of.h"
#include "gtk/proc_stat.h"
#include "gtk/program_fixture.h"
#include "gtk/saved_files.h"

namespace tavern::testing {
namespace {

// The engine's page processes that this test process started.
std::set<int> WebProcesses() {
  const std::vector<int> found = PageProcessesUnder(getpid());
  return {found.begin(), found.end()};
}

// The scheduling policy of each thread of `pid` (0 ordinary, 1 FIFO and 2
// round-robin real time...).
std::vector<int> ThreadPolicies(int pid) {
  std::vector<int> policies;
  std::error_code error;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    const std::vector<std::string> fields = StatFields(task.path().string());
    if (fields.size() > 38) policies.push_back(std::stoi(fields[38]));
  }
  return policies;
}

class PageProcessesTest : public ProgramOnGtk {
 protected:
  void SetUp() override {
    for (const char* name : {"a1", "a2", "a3", "a4", "b"}) {
      server_.AddPage(std::string("/") + name, "text/html",
                      Page(name, std::string("<p>page ") + name + "</p>"));
    }
    server_.AddStalledPage("/stalled", "text/html", "<!DOCTYPE html><title>stalled</title>");
    // Long enough for three printed sheets.
    server_.AddPage("/long", "text/html",
                    Page("long",
                         "<p style=\"page-break-after: always\">1</p>"
                         "<p style=\"page-break-after: always\">2</p><p>3</p>"));
    WriteHomePage(server_.Url("/a1"));
    ASSERT_TRUE(Start());
  }
  // Opens `address` in a new tab as the user does and waits for its load.
  void Open(const std::string& address) {
    const int before = boxes().size();
    OpenTyped(address);
    ASSERT_TRUE(WaitFor([&] { return boxes().size() == before + 1; }));
    ASSERT_TRUE(WaitLoaded(before + 1, address)) << address;
  }
  bool ShowsCrashPage(int k) { return tabs().tab(k).caption.rfind("无法打开此网页", 0) == 0; }
  bool ShowsTitle(int k, const std::string& title) {
    return tabs().tab(k).caption.rfind(title + " ", 0) == 0;
  }
  void Refresh(int k) {
    ClickTab(k);
    ASSERT_TRUE(WaitFor([&] { return FrontTab() == k; }));
    Click(toolbar().main_part(4));
  }
  gtk::EnginePage& EngineOfTab(int k) {
    return dynamic_cast<gtk::EnginePage&>(*PageOfTab(k).page());
  }
  int ProcessOfTab(int k) { return PageProcessOf(ViewOfTab(k)); }
  std::set<int> TabProcesses() {
    std::set<int> found;
    for (int k = 1; k <= boxes().size(); ++k) found.insert(ProcessOfTab(k));
    return found;
  }
  // Waits until one page process, other than `not_this`, runs no tab's
  // page: the spare. Its pid, or 0 when none came.
  int WaitForSpare(int not_this = 0) {
    const std::set<int> tabs = TabProcesses();
    int spare = 0;
    WaitFor([&] {
      std::set<int> others = WebProcesses();
      for (const int pid : tabs) others.erase(pid);
      spare = others.size() == 1 && *others.begin() != not_this ? *others.begin() : 0;
      return spare != 0;
    });
    return spare;
  }
  void CloseCurrentTab() {
    const int before = boxes().size();
    WhenPopupOpens([](Gtk::Menu& menu) { ChooseItem(menu, "关闭当前页"); });
    ClickTab(tabs().CurrentTab(), 3);
    ASSERT_TRUE(WaitFor([&] { return boxes().size() == before - 1; }));
  }
};

// Three tabs of one site and one of another: the engine process of the
// three is killed. Exactly those three show the crash page, the other
// site's tab goes on, and refresh brings each of the three back.
TEST_F(PageProcessesTest, AKilledProcessTakesDownTheTabsOfItsSiteOnly) {
  Open(server_.Url("/a2"));
  Open(server_.Url("/a3"));
  const int shared = ProcessOfTab(1);
  ASSERT_NE(shared, 0);
  ASSERT_EQ(TabProcesses(), std::set<int>{shared}) << "three tabs of one site, one process";
  Open(OtherSiteUrl("/b"));
  ASSERT_EQ(TabProcesses().size(), 2u) << "another site, another process";

  kill(shared, SIGKILL);
  for (int k = 1; k <= 3; ++k) {
    EXPECT_TRUE(WaitFor([&] { return ShowsCrashPage(k); }))
        << "tab " << k << ": \"" << tabs().tab(k).caption << "\"";
  }
  // The other site's process answers: whatever came from the crash has
  // been handled by then.
  EXPECT_EQ(RunScript(4, "document.body.innerText"), "page b");
  EXPECT_TRUE(WaitFor([&] { return ShowsTitle(4, "b"); })) << "\"" << tabs().tab(4).caption << "\"";

  for (int k = 1; k <= 3; ++k) {
    Refresh(k);
    const std::string title = "a" + std::to_string(k);
    EXPECT_TRUE(WaitFor([&] { return ShowsTitle(k, title); }))
        << "tab " << k << ": \"" << tabs().tab(k).caption << "\"";
    EXPECT_EQ(RunScript(k, "document.title"), title);
  }
  EXPECT_EQ(RunScript(4, "document.title"), "b");
  // The engine starts one process for the three again, not the spare.
  EXPECT_EQ(TabProcesses().size(), 2u);
  const int again = ProcessOfTab(1);
  EXPECT_EQ(ProcessOfTab(2), again);
  EXPECT_EQ(ProcessOfTab(3), again);
  EXPECT_NE(WaitForSpare(), 0);
}

// A tab that goes to another site leaves the process of its first site:
// ending that process no longer touches it.
TEST_F(PageProcessesTest, ATabThatGoesToAnotherSiteLeavesItsProcess) {
  Open(server_.Url("/a2"));
  const int shared = ProcessOfTab(1);
  ASSERT_NE(shared, 0);
  ASSERT_EQ(ProcessOfTab(2), shared);

  PageOfTab(2).page()->Load(OtherSiteUrl("/b"));
  ASSERT_TRUE(WaitLoaded(2, OtherSiteUrl("/b")));
  EXPECT_NE(ProcessOfTab(2), shared);

  kill(shared, SIGKILL);
  EXPECT_TRUE(WaitFor([&] { return ShowsCrashPage(1); }));
  EXPECT_EQ(RunScript(2, "document.title"), "b");
  EXPECT_TRUE(WaitFor([&] { return ShowsTitle(2, "b"); })) << "\"" << tabs().tab(2).caption << "\"";
}

// A process holds at most kMaxPagesPerProcess pages: the next page of the
// site starts another.
TEST_F(PageProcessesTest, AFullProcessSendsTheNextPageOfItsSiteToANewOne) {
  constexpr int kFull = static_cast<int>(gtk::PageProcesses::kMaxPagesPerProcess);
  for (int k = 2; k <= kFull; ++k) Open(server_.Url("/a2") + "?" + std::to_string(k));
  EXPECT_EQ(TabProcesses().size(), 1u);
  Open(server_.Url("/a3"));
  const int full = ProcessOfTab(1);
  const int next = ProcessOfTab(kFull + 1);
  EXPECT_EQ(TabProcesses(), (std::set<int>{full, next}));
  ASSERT_NE(next, full);
  // The new process holds the eleventh page only.
  kill(next, SIGKILL);
  EXPECT_TRUE(WaitFor([&] { return ShowsCrashPage(kFull + 1); }));
  EXPECT_TRUE(SyncWithPage(kFull));
  EXPECT_TRUE(WaitFor([&] { return ShowsTitle(kFull, "a2"); }))
      << "\"" << tabs().tab(kFull).caption << "\"";
}

// A tab on a new site takes the spare process, and the next spare is made
// once its page has loaded. A tab of a site that has a process joins it and
// leaves the spare be.
TEST_F(PageProcessesTest, ANewSitesTabTakesTheSpareAndTheNextComesAfterItsLoad) {
  const int spare = WaitForSpare();
  ASSERT_NE(spare, 0);
  Open(OtherSiteUrl("/b"));
  EXPECT_EQ(ProcessOfTab(2), spare);
  const int next = WaitForSpare();
  ASSERT_NE(next, 0);
  EXPECT_NE(next, spare);

  Open(server_.Url("/a2"));
  EXPECT_EQ(ProcessOfTab(3), ProcessOfTab(1));
  EXPECT_EQ(WaitForSpare(), next);
}

// A spare whose process ends before a page took it is replaced, and the
// next tab on a new site loads in the replacement.
TEST_F(PageProcessesTest, AKilledSpareIsReplacedAndTheNextNewSiteStillLoads) {
  const int spare = WaitForSpare();
  ASSERT_NE(spare, 0);
  // Once started: a page process that ends before the sandbox has told the
  // engine its pid ends the program (the engine's "readPIDFromPeer" error).
  ASSERT_TRUE(WaitFor([&] {
    return ReadFile("/proc/" + std::to_string(spare) + "/maps").find("libtavern-web-process.so") !=
           std::string::npos;
  }));
  kill(spare, SIGKILL);
  const int next = WaitForSpare(spare);
  ASSERT_NE(next, 0);
  EXPECT_EQ(RunScript(1, "document.title"), "a1");

  Open(OtherSiteUrl("/b"));
  EXPECT_EQ(RunScript(2, "document.body.innerText"), "page b");
  EXPECT_TRUE(WaitFor([&] { return ShowsTitle(2, "b"); })) << "\"" << tabs().tab(2).caption << "\"";
  EXPECT_EQ(ProcessOfTab(2), next);
  EXPECT_NE(WaitForSpare(), 0);
}

enum class LoadEnd { kStopped, kTabClosed };

void PrintTo(LoadEnd end, std::ostream* out) {
  *out << (end == LoadEnd::kStopped ? "stopped" : "tab closed");
}

class SpareAfterLoadsTest : public PageProcessesTest,
                            public ::testing::WithParamInterface<LoadEnd> {};

// While a page loads, no spare is made (it would take the processor from
// the load); once no page loads, whether the load was stopped or its tab
// closed, the next spare is made.
TEST_P(SpareAfterLoadsTest, NoSpareIsMadeWhileAPageLoads) {
  const int spare = WaitForSpare();
  ASSERT_NE(spare, 0);
  OpenTyped(OtherSiteUrl("/stalled"));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  ASSERT_TRUE(WaitFor([&] { return server_.RequestCount("/stalled") == 1; }));
  ASSERT_TRUE(webkit_web_view_is_loading(ViewOfTab(2)));
  EXPECT_EQ(ProcessOfTab(2), spare);
  // The spare is made from an idle call: once nothing is left to run, it
  // has been made or not.
  DrainMainLoop();
  ASSERT_TRUE(webkit_web_view_is_loading(ViewOfTab(2)));
  EXPECT_EQ(WebProcesses().size(), 2u) << "a spare was made while a page loads";

  if (GetParam() == LoadEnd::kStopped) {
    Click(toolbar().main_part(3));
    ASSERT_TRUE(WaitFor([&] { return !webkit_web_view_is_loading(ViewOfTab(2)); }));
  } else {
    CloseCurrentTab();
  }
  const int next = WaitForSpare(spare);
  EXPECT_NE(next, 0);
  EXPECT_EQ(RunScript(1, "document.title"), "a1");
}

INSTANTIATE_TEST_SUITE_P(LoadEnds, SpareAfterLoadsTest,
                         ::testing::Values(LoadEnd::kStopped, LoadEnd::kTabClosed),
                         [](const ::testing::TestParamInfo<LoadEnd>& param) {
                           return param.param == LoadEnd::kStopped ? "Stopped" : "TabClosed";
                         });

// The engine would run its message threads in real time where it may (as
// root here): a page flooding them then kept the window's thread waiting
// for the processor for a second at a time.
TEST_F(PageProcessesTest, NoThreadOfTheProgramOrOfItsPagesRunsInRealTime) {
  Open(OtherSiteUrl("/b"));
  ASSERT_NE(WaitForSpare(), 0);
  std::set<int> processes = WebProcesses();
  ASSERT_EQ(processes.size(), 3u) << "two sites and the spare";
  processes.insert(getpid());
  for (const int pid : processes) {
    for (const int policy : ThreadPolicies(pid)) {
      EXPECT_NE(policy, SCHED_FIFO) << "process " << pid;
      EXPECT_NE(policy, SCHED_RR) << "process " << pid;
    }
  }
}

// What each tab of a shared process keeps to itself.
TEST_F(PageProcessesTest, TextSizeHistoryAndBackForwardStayWithTheirTab) {
  Open(server_.Url("/a2"));
  ASSERT_EQ(ProcessOfTab(2), ProcessOfTab(1));

  // Text size: the menu changes the front tab only.
  SelectMenu("最大(&G)");
  EXPECT_TRUE(WaitFor([&] { return PageOfTab(2).FontSize() == 4; }));
  EXPECT_EQ(PageOfTab(1).FontSize(), 2);
  EXPECT_NE(webkit_web_view_get_zoom_level(ViewOfTab(1)),
            webkit_web_view_get_zoom_level(ViewOfTab(2)));

  // History: a visit in tab 2 is not in tab 1's.
  PageOfTab(2).page()->Load(server_.Url("/a3"));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/a3")));
  EXPECT_EQ(RunScript(2, "String(history.length)"), "2");
  EXPECT_EQ(RunScript(1, "String(history.length)"), "1");
  EXPECT_TRUE(PageOfTab(2).CanGoBack());
  EXPECT_FALSE(PageOfTab(1).CanGoBack());

  // Back in tab 2 moves tab 2 only.
  Click(toolbar().main_part(1));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/a2")));
  EXPECT_TRUE(PageOfTab(2).CanGoForward());
  EXPECT_FALSE(PageOfTab(1).CanGoForward());
  EXPECT_EQ(PageOfTab(1).url(), server_.Url("/a1"));
  EXPECT_EQ(RunScript(1, "document.title"), "a1");
  // The text size stayed with tab 2 through its navigations.
  EXPECT_EQ(PageOfTab(2).FontSize(), 4);
  EXPECT_EQ(PageOfTab(1).FontSize(), 2);
}

// Saving and printing take the tab's own page, not another of its process.
TEST_F(PageProcessesTest, SaveAndPrintTakeTheirTabsOwnPage) {
  Open(server_.Url("/long"));
  Open(server_.Url("/a2"));
  ASSERT_EQ(TabProcesses().size(), 1u);
  const std::filesystem::path folder = run_directory();

  std::optional<bool> saved;
  EngineOfTab(3).SaveTo((folder / "a2.mhtml").string(), [&](bool ok) { saved = ok; });
  ASSERT_TRUE(WaitFor([&] { return saved.has_value(); }));
  ASSERT_TRUE(*saved);
  const std::string mhtml = ReadFile(folder / "a2.mhtml");
  EXPECT_NE(mhtml.find("Content-Location: " + server_.Url("/a2")), std::string::npos) << mhtml;
  EXPECT_EQ(mhtml.find("<title>a1"), std::string::npos) << mhtml;

  std::optional<bool> printed_long, printed_short;
  EngineOfTab(2).printer().PrintToPdf((folder / "long.pdf").string(),
                                      [&](bool ok) { printed_long = ok; });
  ASSERT_TRUE(WaitFor([&] { return printed_long.has_value(); }));
  EngineOfTab(3).printer().PrintToPdf((folder / "a2.pdf").string(),
                                      [&](bool ok) { printed_short = ok; });
  ASSERT_TRUE(WaitFor([&] { return printed_short.has_value(); }));
  ASSERT_TRUE(*printed_long && *printed_short);
  EXPECT_EQ(PdfPageCount(ReadFile(folder / "long.pdf")), 3);
  EXPECT_EQ(PdfPageCount(ReadFile(folder / "a2.pdf")), 1);
}

}  // namespace
}  // namespace tavern::testing
