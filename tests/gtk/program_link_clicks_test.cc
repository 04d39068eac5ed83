#include <gtest/gtest.h>

#include "gtk/page_input.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

// Clicks on a link that ask for another tab get one, through the page's
// new-window event, and the page stays.
class LinkClickTest : public ProgramOnGtk {
 protected:
  void SetUp() override {
    server_.AddPage("/links", "text/html",
                    Page("Links", "<a id=link style=\"font-size:40px\" href=\"/target\">link</a>"));
    server_.AddPage("/target", "text/html", Page("Target", "<p>opened</p>"));
    WriteHomePage(server_.Url("/links"));
    ASSERT_TRUE(Start());
  }
  void ClickLink(int button, GdkModifierType modifiers) {
    PageInput(ViewOfTab(1), [this](const std::string& s) {
      return RunScript(1, s);
    }).ClickElement("link", button, modifiers);
  }
};

struct ClickCase {
  const char* name;
  int button;
  GdkModifierType modifiers;
};

class AnotherTabClickTest : public LinkClickTest,
                            public ::testing::WithParamInterface<ClickCase> {};

TEST_P(AnotherTabClickTest, OpensTheLinkInANewCurrentTab) {
  ClickLink(GetParam().button, GetParam().modifiers);
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  EXPECT_TRUE(WaitLoaded(2, server_.Url("/target")));
  EXPECT_EQ(tabs().CurrentTab(), 2);
  EXPECT_EQ(FrontTab(), 2);
  EXPECT_EQ(PageOfTab(1).url(), server_.Url("/links"));
  // A window of the engine's would come from the clicked page's process,
  // before the answer to a round trip through it.
  ASSERT_TRUE(SyncWithPage(1));
  EXPECT_TRUE(OtherWindows().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, AnotherTabClickTest,
                         ::testing::Values(ClickCase{"Middle", 2, GdkModifierType(0)},
                                           ClickCase{"CtrlLeft", 1, GDK_CONTROL_MASK},
                                           ClickCase{"ShiftLeft", 1, GDK_SHIFT_MASK}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(LinkClickTest, APlainClickFollowsTheLinkInItsTab) {
  ClickLink(1, GdkModifierType(0));
  EXPECT_TRUE(WaitLoaded(1, server_.Url("/target")));
  EXPECT_EQ(boxes().size(), 1);
}

}  // namespace
}  // namespace tavern::testing
