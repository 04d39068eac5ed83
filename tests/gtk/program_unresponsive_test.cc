#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "gtk/page/process_watch/responsiveness_watch.h"
#include "gtk/page_input.h"
#include "gtk/page_process_of.h"
#include "gtk/proc_stat.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

constexpr const char* kHung = "页面无响应";
// A hang is said a few seconds after it starts: the waits for it are bound
// by the test's own time-out only.
constexpr auto kNoBound = std::chrono::hours(1);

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

// The child process that first uses kSpinTicks of CPU, if it does so twice
// running: the one that spins in a script (on a busy machine it only takes
// longer; idle pages use next to none). 0 if none does.
constexpr long kSpinTicks = 20;
int SpinningChild() {
  int busiest[2] = {0, 0};
  for (int& pid : busiest) {
    const std::map<int, long> before = ChildCpuTimes();
    // Reading every process's times costs CPU that the spinning one needs:
    // looked at every 50 ms.
    auto next_look = std::chrono::steady_clock::now();
    WaitFor(
        [&] {
          if (std::chrono::steady_clock::now() < next_look) return false;
          next_look += std::chrono::milliseconds(50);
          for (const auto& [child, time] : ChildCpuTimes()) {
            const auto was = before.find(child);
            if (was == before.end() || time - was->second < kSpinTicks) continue;
            pid = child;
            return true;
          }
          return false;
        },
        std::chrono::seconds(10));
  }
  return busiest[0] == busiest[1] ? busiest[0] : 0;
}

bool Running(int pid) { return ChildCpuTimes().count(pid) != 0; }

enum class Start {
  kAfterLoad,     // by a script of the loaded page, untouched
  kWhileLoading,  // by the page's own script while it loads
  kByAClick,      // by the page's button, clicked: the engine sees input go unanswered
};
enum class Place {
  kShown,              // on screen while it hangs
  kBehind,             // behind another tab while it hangs, then shown
  kShownAfterASwitch,  // on screen, then another tab, then back
  kShownAfterALink,    // on screen, then another tab that follows a link, then back
};
enum class Action { kRefresh, kCloseTab };
// When the member acts once the hung page is on screen.
enum class When {
  kOnceSaid,  // after the status bar says the hang
  kAtOnce,    // the moment it is shown, whatever the status bar says
};

struct HangCase {
  const char* name;
  Start start;
  Place place;
  // Whether a second tab of its site shares its process.
  bool shared;
  Action action;
  When when = When::kOnceSaid;
};

void PrintTo(const HangCase& c, std::ostream* out) { *out << c.name; }

// Tab 1: the home page, on a site of its own. Tab 2: the page that hangs,
// on another site, in the spare process the program keeps ready. Tab 3,
// when shared: a page of tab 2's site, which the engine runs in tab 2's
// process, with a page before it in its history.
class HangTest : public ProgramOnGtk, public ::testing::WithParamInterface<HangCase> {
 protected:
  void SetUp() override {
    server_.AddPage("/home", "text/html", Page("Home", "<p>home</p><a href='/home2'>on</a>"));
    server_.AddPage("/home2", "text/html", Page("Home2", "<p>home, later</p>"));
    server_.AddPage("/hang", "text/html",
                    Page("Hangs",
                         "<button id='spin' style='width: 300px; height: 200px' "
                         "onclick='while (true) {}'>hangs</button>"));
    server_.AddPage("/mate", "text/html", Page("Mate", "<p>same site</p>"));
    server_.AddPage("/mate2", "text/html", Page("Mate2", "<p>same site, later</p>"));
    // Hangs while it loads, the first time it is asked for.
    auto served = std::make_shared<int>(0);
    server_.AddHandler("/loading", [served](SoupServerMessage* message) {
      const std::string body =
          Page("Loading",
               ++*served == 1 ? "<p>loading</p><script>while (true) {}</script>" : "<p>loaded</p>");
      soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
      soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, body.data(),
                                       body.size());
    });
    WriteHomePage(server_.Url("/home"));
    ASSERT_TRUE(Start());
    // The spare is made from an idle call once the home page has loaded.
    DrainMainLoop();
    OpenTyped(OtherSiteUrl("/hang"));
    ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
    ASSERT_TRUE(WaitLoaded(2, OtherSiteUrl("/hang")));
    if (GetParam().shared) {
      OpenTyped(OtherSiteUrl("/mate"));
      ASSERT_TRUE(WaitFor([&] { return boxes().size() == 3; }));
      ASSERT_TRUE(WaitLoaded(3, OtherSiteUrl("/mate")));
      RunScript(3, "location.href = '/mate2'; ''");
      ASSERT_TRUE(WaitLoaded(3, OtherSiteUrl("/mate2")));
      // Gone once the page is loaded again.
      RunScript(3, "window.before = 1; ''");
    }
  }

  // The tab on screen while tab 2 hangs.
  int FrontWhileHanging() const {
    if (GetParam().place != Place::kBehind) return 2;
    return GetParam().shared ? 3 : 1;
  }

  void ShowTab(int k) {
    ClickTab(k);
    ASSERT_TRUE(WaitFor([&] { return FrontTab() == k; }));
  }

  // Makes tab 2 hang, untouched, and waits until the tab on screen says so.
  void Hang() {
    if (GetParam().start == Start::kAfterLoad) {
      // Not waited for: it never ends.
      webkit_web_view_evaluate_javascript(ViewOfTab(2), "setTimeout(() => { while (true) {} })", -1,
                                          nullptr, nullptr, nullptr, nullptr, nullptr);
      hung_path_ = "/hang";
    } else if (GetParam().start == Start::kByAClick) {
      PageInput(ViewOfTab(2), [this](const std::string& script) {
        return RunScript(2, script);
      }).ClickElement("spin");
      hung_path_ = "/hang";
    } else {
      webkit_web_view_load_uri(ViewOfTab(2), OtherSiteUrl("/loading").c_str());
      hung_path_ = "/loading";
    }
    hung_address_ = OtherSiteUrl(hung_path_);
    ASSERT_TRUE(WaitFor([&] { return (hung_ = SpinningChild()) != 0; }));
    const int front = FrontTab();
    if (front == 1) {
      EXPECT_NE(StatusText(), kHung) << "the page on screen answers";
    } else {
      EXPECT_TRUE(WaitFor([&] { return StatusText() == kHung; }, kNoBound))
          << "status \"" << StatusText() << "\"";
    }
  }

  std::string hung_path_;
  std::string hung_address_;
  int hung_ = 0;
};

TEST_P(HangTest, IsSaidAndEndsWithItsProcessWhileTheOtherPagesComeBack) {
  const HangCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(ShowTab(FrontWhileHanging()));
  ASSERT_NO_FATAL_FAILURE(Hang());
  if (c.place == Place::kShownAfterASwitch || c.place == Place::kShownAfterALink) {
    ShowTab(1);
    EXPECT_TRUE(WaitFor([&] { return StatusText() != kHung; }))
        << "the hang is said over the page that answers";
    if (c.place == Place::kShownAfterALink) {
      RunScript(1, "document.querySelector('a').click(); ''");
      ASSERT_TRUE(WaitLoaded(1, server_.Url("/home2")));
    }
    ShowTab(2);
    EXPECT_EQ(StatusText(), kHung) << "not said at once when the hung page is shown again";
  }
  if (c.place == Place::kBehind && !c.shared) {
    ShowTab(2);
    if (c.when == When::kOnceSaid) {
      EXPECT_TRUE(WaitFor([&] { return StatusText() == kHung; }, kNoBound));
    }
  }
  const int acted_on = FrontTab();
  const int home_requests = server_.RequestCount("/home");
  const int hung_requests = server_.RequestCount(hung_path_);
  const int mate_requests = server_.RequestCount("/mate2");

  if (c.action == Action::kRefresh) {
    Click(toolbar().main_part(4));
  } else {
    WhenPopupOpens([](Gtk::Menu& menu) { ChooseItem(menu, "关闭当前页"); });
    ClickTab(acted_on, 3);
    ASSERT_TRUE(WaitFor([&] { return boxes().size() == (c.shared ? 2 : 1); }));
  }
  EXPECT_TRUE(WaitFor([&] { return !Running(hung_); })) << "the hung process still runs";

  // Every page that lived in the process is asked for again and answers;
  // the history before it stays.
  const bool hung_tab_stays = c.action == Action::kRefresh || acted_on != 2;
  if (hung_tab_stays) {
    EXPECT_TRUE(WaitLoaded(2, hung_address_));
    EXPECT_EQ(server_.RequestCount(hung_path_), hung_requests + 1);
    EXPECT_EQ(RunScript(2, "document.body.textContent.length > 0"), "true");
  }
  if (c.shared && (c.action == Action::kRefresh || acted_on != 3)) {
    const int mate = boxes().size() == 3 ? 3 : 2;
    EXPECT_TRUE(WaitLoaded(mate, OtherSiteUrl("/mate2")));
    EXPECT_EQ(RunScript(mate, "typeof window.before + ' ' + document.title"), "undefined Mate2")
        << "not loaded again";
    EXPECT_EQ(server_.RequestCount("/mate2"), mate_requests + 1);
    EXPECT_TRUE(webkit_web_view_can_go_back(ViewOfTab(mate))) << "the tab lost its history";
  }
  // The home page's process is another: untouched.
  EXPECT_EQ(RunScript(1, "document.title"), c.place == Place::kShownAfterALink ? "Home2" : "Home");
  EXPECT_EQ(server_.RequestCount("/home"), home_requests);
  // The hang went with its process; a page loaded again ends ready.
  const char* const status = c.action == Action::kRefresh ? "准备就绪" : "";
  EXPECT_TRUE(WaitFor([&] {
    return StatusText() != kHung && (*status == 0 || StatusText() == status);
  })) << "status \""
      << StatusText() << "\"";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HangTest,
    ::testing::Values(
        HangCase{"ShownRefreshed", Start::kAfterLoad, Place::kShown, false, Action::kRefresh},
        HangCase{"ShownClosed", Start::kAfterLoad, Place::kShown, false, Action::kCloseTab},
        HangCase{"RefreshedAfterASwitch", Start::kAfterLoad, Place::kShownAfterASwitch, false,
                 Action::kRefresh},
        HangCase{"SharedRefreshedAfterASwitch", Start::kAfterLoad, Place::kShownAfterASwitch, true,
                 Action::kRefresh},
        HangCase{"BehindThenShownRefreshed", Start::kAfterLoad, Place::kBehind, false,
                 Action::kRefresh},
        HangCase{"BehindItsSiteMateRefreshed", Start::kAfterLoad, Place::kBehind, true,
                 Action::kRefresh},
        HangCase{"SharedShownClosed", Start::kAfterLoad, Place::kShown, true, Action::kCloseTab},
        HangCase{"WhileLoadingRefreshed", Start::kWhileLoading, Place::kShown, false,
                 Action::kRefresh},
        HangCase{"WhileLoadingBehindItsSiteMateClosed", Start::kWhileLoading, Place::kBehind, true,
                 Action::kCloseTab},
        // Said first by the engine, which takes it back when the page is
        // hidden; refreshed before the program's own ping is overdue.
        HangCase{"ClickedRefreshedAtOnceAfterASwitch", Start::kByAClick, Place::kShownAfterASwitch,
                 false, Action::kRefresh, When::kAtOnce},
        HangCase{"ClickedRefreshedAtOnceAfterALinkBehind", Start::kByAClick,
                 Place::kShownAfterALink, false, Action::kRefresh, When::kAtOnce},
        HangCase{"RefreshedAfterALinkBehind", Start::kAfterLoad, Place::kShownAfterALink, false,
                 Action::kRefresh},
        // Not pinged behind: its hang is not known yet when it is refreshed.
        HangCase{"BehindThenShownRefreshedAtOnce", Start::kAfterLoad, Place::kBehind, false,
                 Action::kRefresh, When::kAtOnce}),
    [](const ::testing::TestParamInfo<HangCase>& param) { return std::string(param.param.name); });

// How the page's process is kept from answering.
enum class Kept {
  kStopped,       // SIGSTOP: it cannot run at all
  kWaitsItsTurn,  // runnable, but a busy loop has its processor nearly all the time
  kSpins,         // spins in a script, sharing its processor with busy loops
};

struct KeptCase {
  const char* name;
  Kept kept;
};

void PrintTo(const KeptCase& c, std::ostream* out) { *out << c.name; }

// The time the main thread of process `pid` ran on, and waited for, a processor, in ns.
std::pair<long long, long long> SchedulerNs(int pid) {
  std::ifstream schedstat("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                          "/schedstat");
  long long ran = 0, waited = 0;
  schedstat >> ran >> waited;
  return {ran, waited};
}
long long WaitedNs(int pid) { return SchedulerNs(pid).second; }

// Puts every thread of `pid` on processor `cpu` only (or back on every
// processor of this one), at the lowest priority unless `same_priority`.
void Confine(int pid, std::optional<int> cpu, bool same_priority = false) {
  cpu_set_t set;
  sched_getaffinity(0, sizeof set, &set);
  if (cpu) {
    CPU_ZERO(&set);
    CPU_SET(*cpu, &set);
  }
  std::error_code error;
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    const int tid = std::stoi(task.path().filename().string());
    sched_setaffinity(tid, sizeof set, &set);
    if (same_priority) continue;
    // For good: leaving the lowest priority takes a right this process lacks.
    const sched_param none{};
    sched_setscheduler(tid, SCHED_IDLE, &none);
  }
}

// A page whose process is kept from answering: said hung, and 刷新 ends the
// process, when it cannot run, or spins however little of a processor it
// gets; neither when it only waits for a processor, however late its
// answers come. Tab 1 animates, as a light game would.
class KeptPageTest : public ProgramOnGtk, public ::testing::WithParamInterface<KeptCase> {
 protected:
  void SetUp() override {
    server_.AddPage("/home", "text/html",
                    Page("Home",
                         "<canvas id=c width=300 height=200></canvas><script>"
                         "const g = document.getElementById('c').getContext('2d');"
                         "function frame(t) { g.fillStyle = '#fff'; g.fillRect(0, 0, 300, 200);"
                         " g.fillStyle = '#36c'; g.fillRect(150 + 100 * Math.sin(t / 300), 80, "
                         "30, 30); requestAnimationFrame(frame); }"
                         "requestAnimationFrame(frame);</script>"));
    WriteHomePage(server_.Url("/home"));
    ASSERT_TRUE(Start());
  }

  void TearDown() override {
    StopBusyLoops();
    ProgramOnGtk::TearDown();
  }

  // `count` busy loops of the test's own on the first processor it may use;
  // gives that processor.
  int StartBusyLoops(int count) {
    cpu_set_t set;
    sched_getaffinity(0, sizeof set, &set);
    int cpu = 0;
    while (!CPU_ISSET(cpu, &set)) ++cpu;
    for (int k = 0; k < count; ++k) {
      const pid_t busy = fork();
      if (busy == 0) {
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        sched_setaffinity(0, sizeof set, &set);
        for (;;) {
        }
      }
      busy_.push_back(busy);
    }
    return cpu;
  }

  void StopBusyLoops() {
    for (const pid_t busy : busy_) {
      kill(busy, SIGKILL);
      waitpid(busy, nullptr, 0);
    }
    busy_.clear();
  }

  std::vector<pid_t> busy_;
};

TEST_P(KeptPageTest, IsSaidHungOnlyWhenItCouldRun) {
  const int page = PageProcessOf(ViewOfTab(1));
  ASSERT_NE(page, 0);
  const int requests = server_.RequestCount("/home");
  bool said_hung = false;
  const auto watch_status = [&] {
    said_hung = said_hung || StatusText() == kHung;
    return said_hung;
  };
  if (GetParam().kept == Kept::kStopped) {
    kill(page, SIGSTOP);
    EXPECT_TRUE(WaitFor(watch_status, kNoBound));
    Click(toolbar().main_part(4));
    EXPECT_TRUE(WaitFor([&] { return !Running(page); })) << "the stopped process still runs";
  } else if (GetParam().kept == Kept::kSpins) {
    // A fifth of a processor at most: 3 s of it would take 15 s or more.
    Confine(page, StartBusyLoops(4), true);
    const long long ran = SchedulerNs(page).first;
    RunScript(1, "setTimeout(() => { while (true) {} }, 0); ''");
    EXPECT_TRUE(WaitFor(watch_status, kNoBound));
    const long long spun_ms = (SchedulerNs(page).first - ran) / 1000000;
    EXPECT_LT(spun_ms, 2000) << "said hung only once it had spun for " << spun_ms
                             << " ms of a processor";
    Click(toolbar().main_part(4));
    EXPECT_TRUE(WaitFor([&] { return !Running(page); }, kNoBound))
        << "the spinning process still runs";
    StopBusyLoops();
  } else {
    Confine(page, StartBusyLoops(1));
    // Longer than a ping's wait for its answer, twice over, spent waiting
    // for the processor: its answers come late.
    constexpr long long kWaitNs =
        2LL * (gtk::ResponsivenessWatch::kPingEveryMs + gtk::ResponsivenessWatch::kAnswerWithinMs) *
        1000000;
    const long long waited = WaitedNs(page);
    WaitFor([&] { return watch_status() || WaitedNs(page) - waited >= kWaitNs; }, kNoBound);
    EXPECT_FALSE(said_hung) << "said hung while it waited its turn";
    // 刷新 while it still waits: it asks the process, which answers in its turn.
    Click(toolbar().main_part(4));
    const long long asked = WaitedNs(page);
    WaitFor([&] { return watch_status() || WaitedNs(page) - asked >= kWaitNs; }, kNoBound);
    EXPECT_FALSE(said_hung) << "said hung after 刷新 while it waited its turn";
    StopBusyLoops();
    Confine(page, std::nullopt);
    EXPECT_TRUE(WaitFor([&] { return server_.RequestCount("/home") == requests + 1; }, kNoBound));
    EXPECT_TRUE(Running(page)) << "刷新 ended a process that answered in its turn";
  }
  ASSERT_TRUE(WaitLoaded(1, server_.Url("/home")));
  EXPECT_EQ(RunScript(1, "document.title"), "Home") << "the page answers again";
  EXPECT_TRUE(WaitFor([&] { return StatusText() != kHung; }));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptPageTest,
                         ::testing::Values(KeptCase{"Stopped", Kept::kStopped},
                                           KeptCase{"WaitsItsTurn", Kept::kWaitsItsTurn},
                                           KeptCase{"SpinsOnABusyProcessor", Kept::kSpins}),
                         [](const ::testing::TestParamInfo<KeptCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
}  // namespace tavern::testing
