// A page behind put to sleep gives back its view and comes back, shown
// again, as it was: its address, title, history, scroll position and
// typed text. A page whose site is gone by then is never a blank tab. A
// page that must stay awake does not sleep. When memory is short, a page
// behind sleeps at once.
#include <glib.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gtk/local_server.h"
#include "gtk/media_clips.h"
#include "gtk/page/dialogs/page_dialogs.h"
#include "gtk/page/engine_page.h"
#include "gtk/page_input.h"
#include "gtk/program_fixture.h"
#include "storage/session_record.h"

namespace tavern::testing {
namespace {

constexpr char kPost[] =
    "<input id=field name=field><div style=\"height:5000px\">a long thread</div>"
    "<p id=end>the end</p>";

constexpr char kErrorTitle[] = "无法打开此网页";

class WokenPages : public ProgramOnGtk {
 protected:
  // Tab `k`, shown, holds the engine's error page for `address`, refused,
  // under the error page's title, and still reads the address.
  void ExpectRefusedErrorPage(int k, const std::string& address) {
    gtk::WebViewComponent& view = PageOfTab(k);
    ASSERT_TRUE(WaitFor([&] { return !view.Asleep() && view.page() != nullptr; }));
    EXPECT_TRUE(WaitFor([&] { return view.Caption() == kErrorTitle; }))
        << "caption \"" << view.Caption() << "\", url " << view.url();
    EXPECT_EQ(view.url(), address);
    EXPECT_EQ(tabs().tab(k).caption.rfind(kErrorTitle, 0), 0u) << tabs().tab(k).caption;
    const std::string text = RunScript(k, "document.body ? document.body.innerText : ''");
    EXPECT_NE(text.find(address), std::string::npos) << text;
    EXPECT_NE(text.find("服务器拒绝了连接"), std::string::npos) << text;
  }
};

class PageSleepTest : public WokenPages {
 protected:
  void SetUp() override {
    server_.AddPage("/a", "text/html", Page("Home", "<p>home</p>"));
    server_.AddPage("/before", "text/html", Page("Before", "<p>before</p>"));
    server_.AddPage("/post", "text/html", Page("Post", kPost));
    server_.AddPage("/ask", "text/html",
                    Page("Ask", "<button id=ask onclick=\"alert('still there?')\">ask</button>"));
    WriteHomePage(server_.Url("/a"));
    ASSERT_TRUE(Start());
  }
  std::string Script(int k, const std::string& script) { return RunScript(k, script); }
};

TEST_F(PageSleepTest, APageBehindSleepsAndWakesAsItWas) {
  OpenTyped(server_.Url("/before"));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/before")));
  RunScript(2, "location.href = '/post'; 1");
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/post")));
  PageInput(ViewOfTab(2), [this](const std::string& s) {
    return Script(2, s);
  }).ClickElement("field");
  PageInput::Type("half a post");
  ASSERT_TRUE(WaitFor(
      [&] { return PageOfTab(2).SessionState().find("half a post") != std::string::npos; }));
  // After the typing, which brings its field into view.
  RunScript(2, "scrollTo(0, 3000); 1");
  ASSERT_TRUE(WaitFor([&] { return RunScript(2, "String(scrollY)") == "3000"; }));

  ClickTab(1);
  ASSERT_TRUE(WaitFor([&] { return FrontTab() == 1; }));
  const int asked = server_.RequestCount("/post");
  ASSERT_TRUE(PageOfTab(2).Sleep());
  EXPECT_TRUE(PageOfTab(2).Asleep());
  EXPECT_TRUE(WaitFor([&] { return PageOfTab(2).page() == nullptr; })) << "the view goes";
  // What the tab and the session read of it stays.
  EXPECT_EQ(PageOfTab(2).url(), server_.Url("/post"));
  EXPECT_EQ(PageOfTab(2).Caption(), "Post");
  EXPECT_TRUE(PageOfTab(2).CanGoBack());
  EXPECT_NE(PageOfTab(2).SessionState().find("half a post"), std::string::npos);
  EXPECT_EQ(tabs().tab(2).caption.find("Post"), 0u);

  ClickTab(2);
  ASSERT_TRUE(WaitFor([&] { return !PageOfTab(2).Asleep() && PageOfTab(2).page() != nullptr; }));
  EXPECT_TRUE(WaitLoaded(2, server_.Url("/post")));
  EXPECT_EQ(server_.RequestCount("/post"), asked + 1) << "loaded again once";
  EXPECT_TRUE(WaitFor([&] {
    return RunScript(2, "document.getElementById('field').value") == "half a post";
  })) << "the typed text comes back";
  EXPECT_TRUE(WaitFor([&] { return RunScript(2, "String(scrollY)") == "3000"; }))
      << "scrolled to " << RunScript(2, "String(scrollY)");
  EXPECT_TRUE(PageOfTab(2).CanGoBack());
  PageOfTab(2).RunCommand(kGoBack);
  EXPECT_TRUE(WaitLoaded(2, server_.Url("/before"))) << "its history came with it";
}

// A page woken whose site is gone is never a blank tab: a page the engine
// may keep comes back as it was kept (a history entry is shown from the
// engine's cache when its server cannot be reached), and one it may not
// (no-store) shows the engine's error page.
struct GoneSiteCase {
  const char* name;
  bool no_store;
  friend void PrintTo(const GoneSiteCase& c, std::ostream* out) { *out << c.name; }
};

class WokenGoneSiteTest : public PageSleepTest,
                          public ::testing::WithParamInterface<GoneSiteCase> {};

TEST_P(WokenGoneSiteTest, ShowsTheKeptCopyOrTheErrorPageNeverABlankTab) {
  auto site = std::make_unique<LocalServer>();
  ASSERT_TRUE(site->ok());
  const bool no_store = GetParam().no_store;
  site->AddHandler("/post", [no_store](SoupServerMessage* message) {
    const std::string body = Page("Post", "<p>a post</p>");
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    if (no_store) {
      soup_message_headers_replace(soup_server_message_get_response_headers(message),
                                   "Cache-Control", "no-store");
    }
    soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, body.data(),
                                     body.size());
  });
  const std::string address = site->Url("/post");
  OpenTyped(address);
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  ASSERT_TRUE(WaitLoaded(2, address));
  ClickTab(1);
  ASSERT_TRUE(WaitFor([&] { return FrontTab() == 1; }));
  ASSERT_TRUE(PageOfTab(2).Sleep());
  ASSERT_TRUE(WaitFor([&] { return PageOfTab(2).page() == nullptr; }));
  // Its port refuses from now on.
  site.reset();

  ClickTab(2);
  if (no_store) {
    ExpectRefusedErrorPage(2, address);
    return;
  }
  // Which of the two depends on whether the engine had stored the page by
  // the time it slept; either way the tab shows a page at its address.
  ASSERT_TRUE(WaitFor([&] {
    return PageOfTab(2).page() != nullptr &&
           (PageOfTab(2).Caption() == "Post" || PageOfTab(2).Caption() == kErrorTitle);
  })) << "caption \""
      << PageOfTab(2).Caption() << "\"";
  EXPECT_EQ(PageOfTab(2).url(), address);
  const std::string text = RunScript(2, "document.body ? document.body.innerText : ''");
  EXPECT_TRUE(text.find("a post") != std::string::npos ||
              text.find("服务器拒绝了连接") != std::string::npos)
      << text;
}

INSTANTIATE_TEST_SUITE_P(Pages, WokenGoneSiteTest,
                         ::testing::Values(GoneSiteCase{"Kept", false},
                                           GoneSiteCase{"NoStore", true}),
                         [](const ::testing::TestParamInfo<GoneSiteCase>& test) {
                           return test.param.name;
                         });

// A run that ended unplanned left a page whose site is gone behind the one
// shown: it comes back asleep and, shown, says its site cannot be reached.
class RestoredAsleepTest : public WokenPages {
 protected:
  void SetUp() override {
    server_.AddPage("/a", "text/html", Page("Home", "<p>home</p>"));
    server_.AddPage("/b", "text/html", Page("B", "<p>b</p>"));
    WriteHomePage(server_.Url("/a"));
    const std::string folder = std::string(g_get_user_state_dir()) + "/tavern-browser";
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    const std::string session = folder + "/run-1-ended.session";
    const SessionRecord ended{{{gone_, ""}, {server_.Url("/b"), ""}}, 1, ""};
    std::ofstream(session, std::ios::binary) << EncodeSession(ended);
    chmod(session.c_str(), 0600);
    ASSERT_TRUE(Start());
  }
  const std::string gone_ =
      "http://127.0.0.1:" + std::to_string(LocalServer::UnusedPort()) + "/gone";
};

TEST_F(RestoredAsleepTest, APageWhoseSiteIsGoneShowsTheErrorPageWhenShown) {
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 3; }));
  EXPECT_TRUE(WaitLoaded(3, server_.Url("/b")));
  EXPECT_TRUE(PageOfTab(2).Asleep());
  EXPECT_EQ(PageOfTab(2).url(), gone_);
  ClickTab(2);
  ExpectRefusedErrorPage(2, gone_);
}

TEST_F(PageSleepTest, APageWithAQuestionWaitingStaysAwake) {
  OpenTyped(server_.Url("/ask"));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/ask")));
  RunScript(2, "setTimeout(() => alert('still there?'), 0); 1");
  ClickTab(1);
  ASSERT_TRUE(WaitFor([&] { return FrontTab() == 1; }));
  auto* page = dynamic_cast<gtk::EnginePage*>(PageOfTab(2).page());
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(WaitFor([&] { return page->dialogs().asked() == 1; }));
  EXPECT_FALSE(PageOfTab(2).Sleep());
  EXPECT_FALSE(PageOfTab(2).Asleep());
  EXPECT_NE(PageOfTab(2).page(), nullptr);
}

// The engine counts a muted video as playing sound: it keeps its page awake.
TEST_F(PageSleepTest, APageWhoseMutedVideoPlaysStaysAwake) {
  Clip clip = MakeClip(ClipKind::kWebm, 440, run_directory());
  ASSERT_FALSE(clip.bytes.empty()) << clip.why_not;
  server_.AddPage("/clip", clip.media_type, clip.bytes);
  server_.AddPage("/video", "text/html",
                  Page("Video", "<video id=v autoplay muted loop src=\"/clip\"></video>"));
  OpenTyped(server_.Url("/video"));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/video")));
  ASSERT_TRUE(WaitFor(
      [&] { return RunScript(2, "String(v.muted && v.currentTime > 0 && !v.paused)") == "true"; }));
  ClickTab(1);
  ASSERT_TRUE(WaitFor([&] { return FrontTab() == 1; }));
  EXPECT_FALSE(PageOfTab(2).Sleep());
  EXPECT_NE(PageOfTab(2).page(), nullptr);
}

TEST_F(PageSleepTest, WhenMemoryRunsShortThePageBehindSleepsAtOnce) {
  const std::string meminfo = run_directory() + "/meminfo";
  const auto write_available = [&](const char* kib) {
    std::ofstream(meminfo + ".new") << "MemTotal: 8000000 kB\nMemAvailable: " << kib << " kB\n";
    std::filesystem::rename(meminfo + ".new", meminfo);
  };
  write_available("4000000");
  platform_->WatchMemory({.pressure_file = "/nonexistent/memory.pressure",
                          .meminfo_file = meminfo,
                          .read_every_ms = 50,
                          .report_every_ms = 200,
                          .quiet_ms = 500});
  OpenTyped(server_.Url("/before"));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/before")));

  write_available("100000");
  ASSERT_TRUE(WaitFor([&] { return PageOfTab(1).Asleep(); }));
  EXPECT_TRUE(WaitFor([&] { return PageOfTab(1).page() == nullptr; })) << "the view goes";
  EXPECT_FALSE(PageOfTab(2).Asleep()) << "the page shown stays";
  write_available("4000000");
  ClickTab(1);
  // The home page, the page made before the window, wakes as any other.
  EXPECT_TRUE(WaitFor([&] { return !PageOfTab(1).Asleep() && PageOfTab(1).page() != nullptr; }));
  EXPECT_TRUE(WaitLoaded(1, server_.Url("/a")));
}

}  // namespace
}  // namespace tavern::testing
