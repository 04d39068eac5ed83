#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gtk/page_input.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

namespace fs = std::filesystem;

// Addresses the engine cannot show go to the desktop's program for their
// scheme: here a mail program of the test's own, which writes down the
// address it was given and the heap setting of the page processes, which
// it must not inherit (the tests run without one of their own).
class SchemesTest : public ProgramOnGtk {
 protected:
  SchemesTest() {
    received_ = fs::path(run_directory()) / "received";
    const fs::path program = fs::path(run_directory()) / "mail-program";
    std::ofstream(program) << "#!/bin/sh\nprintf '%s %s' \"$1\" \"${MALLOC_ARENA_MAX-none}\" > '"
                           << received_.string() << ".part' && mv '" << received_.string()
                           << ".part' '" << received_.string() << "'\n";
    chmod(program.c_str(), 0755);
    const fs::path applications = fs::path(g_get_user_data_dir()) / "applications";
    fs::create_directories(applications);
    std::ofstream(applications / "tavern-test-mail.desktop")
        << "[Desktop Entry]\nType=Application\nName=Mail\nExec=" << program.string()
        << " %u\nMimeType=x-scheme-handler/mailto;\n";
    std::ofstream(fs::path(g_get_user_config_dir()) / "mimeapps.list")
        << "[Default Applications]\nx-scheme-handler/mailto=tavern-test-mail.desktop\n";
  }
  void SetUp() override {
    server_.AddPage("/links", "text/html",
                    Page("Links",
                         "<style>a{display:block;font-size:30px}</style>"
                         "<a id=mail href=\"mailto:host@tavern.example?subject=hi\">mail</a>"
                         "<a id=nothing href=\"tavern-nothing:abc\">nothing</a>"));
    WriteHomePage(server_.Url("/links"));
    ASSERT_TRUE(Start());
  }
  void ClickLink(const std::string& id) {
    PageInput(ViewOfTab(1), [this](const std::string& s) {
      return RunScript(1, s);
    }).ClickElement(id);
  }
  std::string Received() const {
    std::ifstream in(received_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  fs::path received_;
};

TEST_F(SchemesTest, AMailLinkGoesToTheMailProgramAndThePageStays) {
  ClickLink("mail");
  EXPECT_TRUE(WaitFor([&] { return Received() == "mailto:host@tavern.example?subject=hi none"; }))
      << "received \"" << Received() << "\"";
  // Had the tab gone on to the address, its load would show by the end of
  // a round trip to the page.
  ASSERT_TRUE(SyncWithPage(1));
  EXPECT_FALSE(webkit_web_view_is_loading(ViewOfTab(1)));
  EXPECT_EQ(PageOfTab(1).url(), server_.Url("/links"));
  EXPECT_EQ(RunScript(1, "document.title"), "Links") << "no error page";
  EXPECT_EQ(boxes().size(), 1);
}

TEST_F(SchemesTest, AnAddressNoProgramOpensLeavesThePageAndSaysSo) {
  ClickLink("nothing");
  EXPECT_TRUE(WaitFor([&] {
    return StatusText() == "没有可以打开此地址的程序：tavern-nothing:abc";
  })) << "status \""
      << StatusText() << "\"";
  EXPECT_EQ(PageOfTab(1).url(), server_.Url("/links"));
  EXPECT_EQ(RunScript(1, "document.title"), "Links") << "no error page";
}

}  // namespace
}  // namespace tavern::testing
