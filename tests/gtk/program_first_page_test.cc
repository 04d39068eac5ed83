#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "browsing/product.h"
#include "browsing/tab_caption.h"
#include "core/case_name.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

class FirstPageTest : public ProgramOnGtk {
 protected:
  void SetUp() override {
    server_.AddPage("/home", "text/html", Page("酒馆社区首页", "<p id=t>welcome</p>"));
    server_.AddPage("/second", "text/html", Page("Second", "<p>second</p>"));
  }
};

TEST_F(FirstPageTest, TheHomePageLoadsInTabOneAndTheBlankTabIsNotDrawn) {
  WriteHomePage(server_.Url("/home"));
  ASSERT_TRUE(Start());
  EXPECT_EQ(tabs().TabCount(), 2);
  EXPECT_EQ(tabs().CurrentTab(), 1);
  EXPECT_TRUE(tabs().tab(0).hidden);
  EXPECT_FALSE(gtk_widget_get_mapped(GTK_WIDGET(tab_view().tab_label(0)->gobj())))
      << "the blank tab is not drawn";
  EXPECT_TRUE(gtk_widget_get_mapped(GTK_WIDGET(tab_view().tab_label(1)->gobj())));
  EXPECT_TRUE(
      WaitFor([&] { return tab_view().tab_label(1)->get_text() == "酒馆社区首页        "; }));
  EXPECT_EQ(address_box().text(), server_.Url("/home"));
  EXPECT_EQ(StatusText(), "准备就绪");
  EXPECT_EQ(FrontTab(), 1);
}

// A config.ini that names no home page, whatever it holds instead.
struct NoHomePageCase {
  const char* name;
  std::function<void(const std::string& path)> make;
};

void PrintTo(const NoHomePageCase& c, std::ostream* out) { *out << c.name; }

class WithoutAHomePageTest : public ProgramOnGtk,
                             public ::testing::WithParamInterface<NoHomePageCase> {};

TEST_P(WithoutAHomePageTest, TheFirstTabIsOnTheDefaultHomePage) {
  GetParam().make(run_directory() + "/config.ini");
  ASSERT_TRUE(Start(/*wait_for_first_page=*/false));
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(tabs().CurrentTab(), 1);
  // The host does not resolve here: the tab shows the engine's error page,
  // still at the default address.
  ASSERT_TRUE(WaitFor([&] { return !webkit_web_view_is_loading(ViewOfTab(1)); }));
  EXPECT_EQ(PageOfTab(1).url(), std::string(kDefaultHomePage));
}

std::string Garbage() {
  std::string bytes;
  for (int i = 0; i < 64 * 256; ++i) bytes.push_back(static_cast<char>(i * 7 + i / 256));
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Configs, WithoutAHomePageTest,
    ::testing::Values(
        NoHomePageCase{"NoFile", [](const std::string&) {}},
        NoHomePageCase{"BinaryGarbage",
                       [](const std::string& path) { std::ofstream(path) << Garbage(); }},
        NoHomePageCase{"BlankValue",
                       [](const std::string& path) {
                         std::ofstream(path) << "[\xD6\xF7\xD2\xB3]\r\nhomepage=  \r\n";
                       }},
        NoHomePageCase{"DirectoryOfThatName",
                       [](const std::string& path) { std::filesystem::create_directory(path); }}),
    CaseName());

TEST_F(FirstPageTest, EnterInTheAddressBoxOpensTabTwoAndKeepsTabOne) {
  WriteHomePage(server_.Url("/home"));
  ASSERT_TRUE(Start());
  OpenTyped(server_.Url("/second"));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/second")));
  EXPECT_EQ(tabs().CurrentTab(), 2);
  EXPECT_EQ(FrontTab(), 2);
  EXPECT_EQ(PageOfTab(1).url(), server_.Url("/home"));
  ASSERT_TRUE(
      WaitFor([&] { return tab_view().tab_label(2)->get_text() == "Second              "; }));
  EXPECT_EQ(address_box().text(), server_.Url("/second"));
}

TEST_F(FirstPageTest, AnAddressWithoutSchemeLoadsAsHttp) {
  // Held until the caption from the address has been seen, before the
  // page's title replaces it.
  SoupServerMessage* held = nullptr;
  server_.AddHandler("/late", [&held](SoupServerMessage* message) {
    soup_server_message_pause(message);
    held = static_cast<SoupServerMessage*>(g_object_ref(message));
  });
  WriteHomePage(server_.Url("/home"));
  ASSERT_TRUE(Start());
  const std::string typed = "127.0.0.1:" + std::to_string(server_.port()) + "/late";
  OpenTyped(typed);
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  EXPECT_EQ(tabs().tab(2).caption, MakeTabCaption(typed)) << "the caption shows it as typed";
  ASSERT_TRUE(WaitFor([&] { return held != nullptr; }));
  const std::string page = Page("Second", "<p>second</p>");
  soup_server_message_set_status(held, SOUP_STATUS_OK, nullptr);
  soup_server_message_set_response(held, "text/html", SOUP_MEMORY_COPY, page.data(), page.size());
  soup_server_message_unpause(held);
  g_object_unref(held);
  EXPECT_TRUE(WaitLoaded(2, server_.Url("/late")));
}

// Pages that ask for new windows in the ways a page can.
class NewWindowTest : public ProgramOnGtk {
 protected:
  void SetUp() override {
    server_.AddPage("/target", "text/html", Page("Target", "<p>opened</p>"));
    server_.AddPage("/links", "text/html",
                    Page("Links",
                         "<a id=blank href=\"/target\" target=\"_blank\">blank</a>"
                         "<button id=open-button onclick=\"window.open('/target')\">open</button>"
                         "<button id=storm onclick=\"for (let i = 0; i < 50; ++i) "
                         "window.open('/target?' + i)\">storm</button>"));
    server_.AddPage("/opens-on-load", "text/html",
                    Page("Pushy", "<script>opened = window.open('/target')</script>"));
    WriteHomePage(server_.Url("/links"));
  }
};

struct NewWindowCase {
  const char* name;
  const char* script;
};

class NewWindowAsTabTest : public NewWindowTest,
                           public ::testing::WithParamInterface<NewWindowCase> {};

TEST_P(NewWindowAsTabTest, OpensANewCurrentTabAndNoWindow) {
  ASSERT_TRUE(Start());
  const std::string ran = RunScript(1, GetParam().script);
  SCOPED_TRACE("script gave " + ran);
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  EXPECT_TRUE(WaitLoaded(2, server_.Url("/target")));
  EXPECT_EQ(tabs().CurrentTab(), 2);
  EXPECT_EQ(FrontTab(), 2);
  // A window of the engine's would come from the opener's process, before
  // the answer to a round trip through it.
  ASSERT_TRUE(SyncWithPage(1));
  EXPECT_TRUE(OtherWindows().empty()) << "the engine opened a window of its own";
}

INSTANTIATE_TEST_SUITE_P(Cases, NewWindowAsTabTest,
                         ::testing::Values(NewWindowCase{"BlankTarget", "blank.click()"},
                                           NewWindowCase{
                                               "WindowOpenFromAClick",
                                               "document.getElementById('open-button').click()"}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(NewWindowTest, AScriptWithoutAClickOpensNothing) {
  WriteHomePage(server_.Url("/opens-on-load"));
  ASSERT_TRUE(Start());
  // The script has run and been refused its window: the engine asks for a
  // window while window.open runs, so a tab or window would be there now.
  EXPECT_EQ(RunScript(1, "String(opened)"), "null");
  EXPECT_EQ(boxes().size(), 1);
  EXPECT_TRUE(OtherWindows().empty());
  EXPECT_EQ(server_.RequestCount("/target"), 0);
}

TEST_F(NewWindowTest, FiftyWindowsFromOneClickAreBounded) {
  ASSERT_TRUE(Start());
  // Each window.open waits for the program's answer, so every request has
  // been handled when the click's script returns.
  const auto start = std::chrono::steady_clock::now();
  RunScript(1, "storm.click()");
  const auto took = std::chrono::steady_clock::now() - start;
  const int opened = boxes().size() - 1;
  // Four tabs a second: a loaded machine that stretches the first four
  // opens past a second lets a few more through, four for each second the
  // click took, where a page that the budget does not hold gets all fifty.
  const int seconds = static_cast<int>(std::chrono::ceil<std::chrono::seconds>(took).count());
  EXPECT_GE(opened, 4);
  EXPECT_LE(opened, 4 * std::max(1, seconds)) << "in " << seconds << " s";
  EXPECT_TRUE(OtherWindows().empty());
  // The program still answers: a typed address opens as usual.
  OpenTyped(server_.Url("/target"));
  EXPECT_TRUE(WaitFor([&] { return boxes().size() == opened + 2; }));
}

}  // namespace
}  // namespace tavern::testing
