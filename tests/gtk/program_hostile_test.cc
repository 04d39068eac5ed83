// Pages that attack the program through the events they raise: whatever a
// page does, the window stays responsive, the program's memory stays put,
// the other tab goes on working and the last word of a storm is shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "browsing/main_window_definition.h"
#include "browsing/new_window_budget.h"
#include "browsing/tab_caption.h"
#include "gtk/hostile_pages.h"
#include "gtk/main_loop_probe.h"
#include "gtk/page/engine_page.h"
#include "gtk/page/navigation/error_page.h"
#include "gtk/page/navigation/load_error.h"
#include "gtk/pointer_sweep.h"
#include "gtk/program_fixture.h"
#include "gtk/server_thread.h"

namespace tavern::testing {
namespace {

namespace fs = std::filesystem;

// How long each page raises its storm; TAVERN_HOSTILE_SECONDS sets another
// length (scripts/hostile: 60).
std::chrono::milliseconds StormLength() {
  const char* seconds = std::getenv("TAVERN_HOSTILE_SECONDS");
  const int value = seconds != nullptr ? std::atoi(seconds) : 0;
  return std::chrono::seconds(value > 0 ? value : 4);
}

// Beyond these the window has plainly frozen, or the program's memory
// grows with the storm. The goals (100 ms, 10 MiB) are reported, not tested:
// on a machine shared with other work the clock's gaps hold other
// processes' turns too, so the test holds the thread's busy time to the mark.
constexpr double kFrozenMs = 1000;
constexpr double kFrozenWallMs = 5000;
constexpr long kRunawayKib = 64 * 1024;

enum class Placement { kBehind, kShown };

struct HostileCase {
  HostilePage page;
  Placement placement;
  // For a page that asks the member: whether the member stops its dialogs
  // once offered, or answers each.
  bool member_stops_dialogs = false;
};

std::string NameOf(const HostileCase& item) {
  return item.page.name + (item.placement == Placement::kShown ? "Shown" : "Behind") +
         (item.member_stops_dialogs ? "StoppedByMember" : "");
}

// How a case reads in the test's name and in failures.
void PrintTo(const HostileCase& item, std::ostream* out) { *out << NameOf(item); }

std::vector<HostileCase> Cases() {
  std::vector<HostileCase> cases;
  for (const HostilePage& page : HostilePages()) {
    for (const Placement placement : {Placement::kBehind, Placement::kShown}) {
      cases.push_back({page, placement});
      if (page.asks_member) cases.push_back({page, placement, /*member_stops_dialogs=*/true});
    }
  }
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<HostileCase>& info) {
  return NameOf(info.param);
}

class HostilePageTest : public ProgramOnGtk, public ::testing::WithParamInterface<HostileCase> {
 protected:
  static constexpr int kHome = 1;
  static constexpr int kHostile = 2;

  // Whatever a page downloads goes to a Downloads folder of the test's own.
  HostilePageTest() {
    downloads_ = fs::path(run_directory()) / "下载";
    std::ofstream(fs::path(g_get_user_config_dir()) / "user-dirs.dirs")
        << "XDG_DOWNLOAD_DIR=\"" << downloads_.string() << "\"\n";
    g_reload_user_special_dirs_cache();
  }

  void SetUp() override {
    pages_ = std::make_unique<ServerThread>([](LocalServer& server) {
      server.AddPage("/home", "text/html", Page("Home", "<p>home</p>"));
      AddHostilePages(server);
    });
    WriteHomePage(pages_->Url("/home"));
    ASSERT_TRUE(Start());
    // On another site than the home page: a page of its own site would share
    // its process, and go down with it.
    const std::string hostile =
        "http://localhost" +
        pages_->Url(GetParam().page.path).substr(sizeof("http://127.0.0.1") - 1);
    OpenTyped(hostile);
    ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
    ASSERT_TRUE(WaitLoaded(kHostile, hostile));
    const int front = GetParam().placement == Placement::kBehind ? kHome : kHostile;
    // A click that a busy machine lets slip is clicked again.
    for (int click = 0; click < 3 && FrontTab() != front; ++click) {
      ClickTab(front);
      WaitFor([&] { return FrontTab() == front; }, std::chrono::seconds(2));
    }
    ASSERT_EQ(FrontTab(), front);
    // Where a user's pointer would rest: on the page.
    PointAt(GTK_WIDGET(ViewOfTab(FrontTab())));
    // The user answers every dialog that comes up with Cancel; the page's
    // own on screen too, stopping them once offered when the case says so.
    dismisser_ = g_timeout_add(
        50,
        [](gpointer data) -> gboolean {
          auto* self = static_cast<HostilePageTest*>(data);
          for (GtkWindow* window : self->OtherWindows()) {
            if (!GTK_IS_DIALOG(window)) continue;
            gtk_dialog_response(GTK_DIALOG(window), GTK_RESPONSE_CANCEL);
            ++self->dialogs_dismissed_;
          }
          self->AnswerPageDialog();
          return G_SOURCE_CONTINUE;
        },
        this);
    // Both pages and the window at rest before the storm begins.
    ASSERT_TRUE(SyncWithPage(kHome));
    ASSERT_TRUE(SyncWithPage(kHostile));
    DrainMainLoop();
  }
  void TearDown() override {
    if (dismisser_ != 0) g_source_remove(dismisser_);
    // The windows go before the server their pages still ask.
    platform_.reset();
    program_.reset();
    pages_.reset();
  }

  std::string CaptionOf(int tab) { return tab_view().tab_label(tab)->get_text(); }
  gtk::PageDialogs& DialogsOf(int tab) {
    return dynamic_cast<gtk::EnginePage&>(*PageOfTab(tab).page()).dialogs();
  }
  void AnswerPageDialog() {
    gtk::PageDialogBox* box = DialogsOf(kHostile).shown();
    if (box == nullptr || !box->ok_button().get_mapped()) return;
    ++page_dialogs_answered_;
    if (Gtk::CheckButton* stop = box->stop_check()) {
      ++stops_offered_;
      if (GetParam().member_stops_dialogs) stop->set_active(true);
    }
    (box->cancel_button() != nullptr ? *box->cancel_button() : box->ok_button()).clicked();
  }
  bool ButtonEnabled(int index) { return (toolbar().ButtonState(index) & kButtonDisabled) == 0; }
  bool MenuEnabled(const char* caption) {
    return !main_window().menus().MenuItemDisabled(FindMenuItem(MainWindowDefinition(), caption));
  }

  // Writes one line of the report to the file TAVERN_HOSTILE_REPORT names:
  // the page, its place, the longest gap and the longest busy time of the
  // GUI thread in ms, the growth of PSS and of private memory in MiB, how
  // many dialogs the user answered (the engine's and the page's own), and
  // how many gaps were over 100 ms.
  void Report(double gap_ms, double busy_ms, int slow_gaps, OwnMemory start, OwnMemory end) {
    const auto mib = [](long kib) { return static_cast<double>(kib) / 1024.0; };
    std::ostringstream line;
    line.setf(std::ios::fixed);
    line.precision(1);
    line << GetParam().page.name << (GetParam().member_stops_dialogs ? "/stopped" : "") << ' '
         << (GetParam().placement == Placement::kShown ? "shown" : "behind") << ' ' << gap_ms << ' '
         << busy_ms << ' ' << mib(end.pss_kib - start.pss_kib) << ' '
         << mib(end.private_kib - start.private_kib) << ' '
         << dialogs_dismissed_ + page_dialogs_answered_ << ' ' << slow_gaps << '\n';
    std::cout
        << "page, tab, longest gap and busy time (ms), PSS and private growth (MiB), dialogs, "
           "gaps over 100 ms: "
        << line.str();
    if (const char* path = std::getenv("TAVERN_HOSTILE_REPORT")) {
      std::ofstream(path, std::ios::app) << line.str();
    }
    RecordProperty("longest_gap_ms", std::to_string(gap_ms));
    RecordProperty("longest_busy_ms", std::to_string(busy_ms));
    RecordProperty("slow_gaps", slow_gaps);
    RecordProperty("pss_growth_kib", std::to_string(end.pss_kib - start.pss_kib));
    RecordProperty("private_growth_kib", std::to_string(end.private_kib - start.private_kib));
  }

  // The files in the Downloads folder and their sizes, hidden ones included.
  std::map<std::string, uintmax_t> Downloaded() const {
    std::map<std::string, uintmax_t> files;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(downloads_, ignored)) {
      files[entry.path().filename().string()] = entry.file_size(ignored);
    }
    return files;
  }
  std::string BytesOf(const std::string& name) const {
    std::ifstream in(downloads_ / name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  // Waits, a minute at most, until no download is half-written and the
  // folder has not changed for two seconds: what is there then is what the
  // storm left.
  std::map<std::string, uintmax_t> DownloadsSettled() {
    std::map<std::string, uintmax_t> last = Downloaded();
    auto still_since = std::chrono::steady_clock::now();
    WaitFor(
        [&] {
          std::map<std::string, uintmax_t> now = Downloaded();
          if (now != last) {
            last = std::move(now);
            still_since = std::chrono::steady_clock::now();
            return false;
          }
          const bool partial = std::any_of(last.begin(), last.end(),
                                           [](const auto& file) { return file.first[0] == '.'; });
          return !partial &&
                 std::chrono::steady_clock::now() - still_since > std::chrono::seconds(2);
        },
        std::chrono::seconds(60));
    return last;
  }

  std::unique_ptr<ServerThread> pages_;
  fs::path downloads_;
  guint dismisser_ = 0;
  int dialogs_dismissed_ = 0;
  int page_dialogs_answered_ = 0;
  int stops_offered_ = 0;
};

TEST_P(HostilePageTest, TheWindowStaysResponsiveAndTheOtherTabWorks) {
  const HostilePage& page = GetParam().page;
  const OwnMemory start = MeasureOwnMemory();
  double gap_ms = 0;
  double busy_ms = 0;
  int slow_gaps = 0;
  {
    MainLoopProbe probe;
    PointerSweep hand(GTK_WIDGET(ViewOfTab(FrontTab())));
    const auto length = StormLength();
    EXPECT_NE(RunScript(kHostile, "start(" + std::to_string(length.count()) + ")"), "<timed out>");
    Linger(length);
    gap_ms = probe.LongestGapMs();
    busy_ms = probe.LongestBusyMs();
    slow_gaps = probe.SlowGaps();
    ASSERT_GT(probe.Ticks(), 0);
  }

  if (page.asks_member) {
    if (GetParam().placement == Placement::kBehind) {
      // Its question waits for its tab: none was shown, and the page waits.
      EXPECT_EQ(page_dialogs_answered_, 0);
      EXPECT_EQ(DialogsOf(kHostile).asked(), 1U);
      ClickTab(kHostile);
      ASSERT_TRUE(WaitFor([&] { return FrontTab() == kHostile; }));
    } else if (GetParam().member_stops_dialogs) {
      // The third dialog offered the stop, and the member took it.
      EXPECT_EQ(page_dialogs_answered_, gtk::DialogRepeats::kOfferFrom);
    } else {
      EXPECT_GT(page_dialogs_answered_, gtk::DialogRepeats::kOfferFrom);
      EXPECT_EQ(stops_offered_, page_dialogs_answered_ - (gtk::DialogRepeats::kOfferFrom - 1));
    }
  }

  // The last word of the storm is on the page's own tab.
  if (page.end == StormEnd::kFinalTitle) {
    EXPECT_TRUE(WaitFor([&] { return CaptionOf(kHostile) == MakeTabCaption(kStormOverTitle); }))
        << "caption: " << CaptionOf(kHostile);
  } else if (page.end == StormEnd::kCrashPage) {
    EXPECT_TRUE(WaitFor([&] { return CaptionOf(kHostile) == MakeTabCaption(gtk::kErrorPageTitle); },
                        std::chrono::seconds(60)))
        << "caption: " << CaptionOf(kHostile);
    // The only crash page here is the memory bomb's: it says why.
    if (GetParam().placement == Placement::kShown) {
      EXPECT_EQ(StatusText(), gtk::WebProcessEndReason(WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT));
    }
  }
  // What the storm held goes back some time after it ends, later on a loaded
  // machine: wait for it, within the wait's deadline.
  OwnMemory end;
  WaitFor([&] {
    end = MeasureOwnMemory();
    return end.private_kib - start.private_kib <= kRunawayKib;
  });
  Report(gap_ms, busy_ms, slow_gaps, start, end);
  EXPECT_LE(busy_ms, kFrozenMs) << "the window froze";
  EXPECT_LE(gap_ms, kFrozenWallMs) << "the window froze";
  // Private memory: PSS also moves as other processes map or let go of the
  // libraries this one shares with them.
  EXPECT_LE(end.private_kib - start.private_kib, kRunawayKib)
      << "the program's memory grew with the storm";

  // Every download arrived whole or left nothing behind.
  if (page.path == "/download-storm") {
    std::map<std::string, std::string> expected;
    for (int i = 0; i < kDownloadStormFiles; ++i)
      expected[DownloadStormName(i)] = DownloadStormBytes(i);
    const std::map<std::string, uintmax_t> files = DownloadsSettled();
    for (const auto& [name, size] : files) {
      const auto wanted = expected.find(name);
      if (wanted == expected.end()) {
        ADD_FAILURE() << "a file the storm did not download, or one half-written: " << name;
      } else {
        EXPECT_EQ(size, wanted->second.size()) << name;
        EXPECT_TRUE(BytesOf(name) == wanted->second) << name << " holds other bytes";
      }
    }
    std::cout << "downloads arrived: " << files.size() << " of " << kDownloadStormFiles << '\n';
    RecordProperty("downloads_arrived", static_cast<int>(files.size()));
    EXPECT_GT(files.size(), 0U) << "no download arrived";
  }

  // Back and forward show the state of the page on screen.
  const int front = FrontTab();
  ASSERT_GE(front, 1);
  EXPECT_EQ(ButtonEnabled(kBackButton), PageOfTab(front).CanGoBack());
  EXPECT_EQ(ButtonEnabled(kForwardButton), PageOfTab(front).CanGoForward());
  EXPECT_EQ(MenuEnabled(kBackMenuCaption), PageOfTab(front).CanGoBack());
  EXPECT_EQ(MenuEnabled(kForwardMenuCaption), PageOfTab(front).CanGoForward());
  // A page that prints in a loop gets one print dialog every ten seconds,
  // and none while it is behind another tab.
  const long dialogs = GetParam().placement == Placement::kShown || page.asks_member
                           ? 1 + StormLength().count() / 10000
                           : 0;
  EXPECT_LE(dialogs_dismissed_, dialogs) << "a page raised dialog after dialog";
  // A click opens no more tabs than a page may open in a second.
  EXPECT_LE(boxes().size(), 2 + kNewTabsPerPagePerSecond);

  // The other tab still loads a page, and its title lands on its own tab.
  RunScript(kHome, "location.href = '/after'; 'going'");
  EXPECT_TRUE(WaitFor([&] { return CaptionOf(kHome) == MakeTabCaption(kAfterTitle); }))
      << "caption: " << CaptionOf(kHome);
  EXPECT_NE(CaptionOf(kHostile), MakeTabCaption(kAfterTitle));
}

INSTANTIATE_TEST_SUITE_P(Pages, HostilePageTest, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
}  // namespace tavern::testing
