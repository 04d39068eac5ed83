/*
 * Tests opening a page from the address box. Each new page is added as the last tab, made current,
 * fitted to the client area and tagged with its number, and its steps run in a fixed order. A
 * failure at any step shows one message and leaves the tabs, the address and the front page as
 * they were. Start() opens the home page as tab 1, so the first typed address becomes tab 2. A tab
 * strip that has fallen out of step with the page list ends the program with an error message.
 */
#include <gtest/gtest.h>

#include "core/case_name.h"

#include "browsing/browser_window.h"
#include "core/program_fixture.h"

namespace tavern {
namespace {

using OpenPageTest = ProgramTest;

TEST_F(OpenPageTest, EachNewPageIsAddedAtTheRightEndAndBecomesCurrent) {
  Start();
  OpenTyped("http://127.0.0.1/two");
  OpenTyped("http://127.0.0.1/three");
  ASSERT_EQ(boxes().size(), 3);
  // Four tabs for three pages: the strip holds a blank tab 0, and pages sit at tabs 1 to n.
  EXPECT_EQ(tabs().TabCount(), 4);
  EXPECT_EQ(tabs().CurrentTab(), 3);
  EXPECT_EQ(platform_.FrontPage(main_window()), boxes().at(3));
  for (int k = 1; k <= 3; ++k) {
    EXPECT_EQ(PageOfTab(k).tag(), std::to_string(k)) << "the n-th page carries the tag n";
    EXPECT_TRUE(PageOfTab(k).visible()) << "earlier pages stay, behind the new one";
  }
  EXPECT_EQ(PageOfTab(3).opens, std::vector<std::string>{"http://127.0.0.1/three"});
  EXPECT_EQ(AddressText(), "http://127.0.0.1/three");
}

TEST_F(OpenPageTest, StepsRunInTheirOrder) {
  Start();
  platform_.log.clear();
  OpenTyped("http://127.0.0.1/x");
  const ComponentRef page = boxes().at(2);
  // Log entries start with "window:component "; only this page's entries are kept, with that
  // prefix removed.
  const std::string id = std::to_string(page.window_id) + ":" + std::to_string(page.component_id);
  std::vector<std::string> page_steps;
  for (const std::string& entry : platform_.log) {
    if (entry.rfind(id + " ", 0) == 0) page_steps.push_back(entry.substr(id.size() + 1));
  }
  // The page is fitted one pixel narrower than the client area, and from top 56 down to 10 pixels
  // above the status bar.
  const int width = platform_.ClientWidth(main_window()) - 1;
  const int height = platform_.StatusBarOf().top() - 10 - 56;
  // Copy, open its page, fit, show, bring forward, tag; then ShowCurrentPage
  // brings it forward and fits it once more.
  const std::vector<std::string> expected = {"copied",
                                             "open http://127.0.0.1/x",
                                             "width " + std::to_string(width),
                                             "height " + std::to_string(height),
                                             "visible 1",
                                             "to top",
                                             "tag 2",
                                             "to top",
                                             "width " + std::to_string(width),
                                             "height " + std::to_string(height)};
  EXPECT_EQ(page_steps, expected);
}

TEST_F(OpenPageTest, TheCurrentTabChangeSeesTheNewPageInTheList) {
  Start();
  int seen_boxes = -1;
  int seen_tab = -1;
  // The observer records the first moment tab 2 is current. The list must already hold 2 pages
  // then, so the page is added to the list before the tab switch.
  tabs().set_changed_observer([&] {
    if (tabs().CurrentTab() == 2 && seen_tab != 2) {
      seen_tab = tabs().CurrentTab();
      seen_boxes = boxes().size();
    }
  });
  OpenTyped("http://127.0.0.1/x");
  EXPECT_EQ(seen_tab, 2);
  EXPECT_EQ(seen_boxes, 2);
  EXPECT_EQ(AddressText(), "http://127.0.0.1/x") << "ShowCurrentPage found the page";
}

struct TypedCase {
  const char* name;
  std::string typed;
  std::string caption;
};

class TypedAddressTest : public ProgramTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedAddressTest, EnterOpensTheTextAsTyped) {
  const TypedCase& c = GetParam();
  Start();
  OpenTyped(c.typed);
  ASSERT_EQ(boxes().size(), 2);
  EXPECT_EQ(PageOfTab(2).opens, std::vector<std::string>{c.typed});
  EXPECT_EQ(tabs().tab(2).caption, c.caption);
  EXPECT_EQ(tabs().CurrentTab(), 2);
}

// The text opens exactly as typed, with no trimming and no scheme added. The caption is padded
// with spaces to width 20: 15 characters get 5 spaces, and in the Chinese case the two Chinese
// characters count double (12 + 8 spaces).
INSTANTIATE_TEST_SUITE_P(
    Cases, TypedAddressTest,
    ::testing::Values(TypedCase{"Empty", "", std::string(20, ' ')},
                      TypedCase{"SpacesKept", "  127.0.0.1/a  ", "  127.0.0.1/a       "},
                      TypedCase{"NoSchemeAdded", "www.example.org", "www.example.org     "},
                      // A word without a dot is no address: searched for (typed_address_test).
                      TypedCase{"Chinese", "论坛.example", "论坛.example        "}),
    CaseName());

TEST_F(OpenPageTest, OtherCharactersOpenNothing) {
  Start();
  // Only Enter opens a page; other characters, a tab included, are added to the address text,
  // which holds the shown page's URL.
  platform_.TypeText(main_window(), kAddressBoxName, "abc\t");
  EXPECT_EQ(boxes().size(), 1);
  EXPECT_EQ(AddressText(), PageOfTab(1).url() + "abc\t");
}

// What a failed open must leave as it was.
struct Snapshot {
  int boxes;
  std::vector<std::string> captions;
  int current;
  std::string address;
  std::optional<ComponentRef> front;
  // The defaulted comparison compares every field, so any change at all fails the test.
  friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Where an open fails: the copy, the page (the engine makes none), or the tab.
enum class FailingStep { kCopy, kPage, kTab };

class FailedOpenTest : public ProgramTest, public ::testing::WithParamInterface<FailingStep> {
 protected:
  Snapshot Take() {
    return {boxes().size(), Captions(), tabs().CurrentTab(), AddressText(),
            platform_.FrontPage(main_window())};
  }
};

TEST_P(FailedOpenTest, ShowsTheMessageAndChangesNothing) {
  const FailingStep step = GetParam();
  Start();
  OpenTyped("http://127.0.0.1/a");
  // Tab 2 is opened and the address text changed by hand first, so a failed open must keep both
  // the current page and the unsent text.
  platform_.AddressBox().text_ = "http://127.0.0.1/typed";
  const Snapshot before = Take();
  const std::size_t copies = platform_.copies.size();
  switch (step) {
    case FailingStep::kCopy:
      platform_.fail_copies = 1;
      break;
    case FailingStep::kPage:
      platform_.fail_opens = 1;
      break;
    case FailingStep::kTab:
      platform_.FailNextInsertTab();
      break;
  }
  platform_.PressEnter(main_window(), kAddressBoxName);

  EXPECT_EQ(Take(), before);
  ASSERT_EQ(platform_.message_boxes.size(), 1u);
  const MessageBoxRequest& box = platform_.message_boxes[0];
  EXPECT_EQ(box.text, "创建浏览器失败！");
  EXPECT_EQ(box.caption, "信息：");
  EXPECT_EQ(box.icon, MessageIcon::kNone);
  EXPECT_TRUE(box.task_modal);
  // When the copy itself succeeded, exactly one copy was made and it must be gone again, so a
  // failure after the copy leaves no component behind.
  if (step != FailingStep::kCopy) {
    ASSERT_EQ(platform_.copies.size(), copies + 1);
    EXPECT_EQ(platform_.GetComponent(platform_.copies.back()), nullptr)
        << "the copy made for the refused tab is destroyed";
  }
}

// Gives each failing step a readable test name.
INSTANTIATE_TEST_SUITE_P(Cases, FailedOpenTest,
                         ::testing::Values(FailingStep::kCopy, FailingStep::kPage,
                                           FailingStep::kTab),
                         [](const auto& test) {
                           switch (test.param) {
                             case FailingStep::kCopy:
                               return "Copy";
                             case FailingStep::kPage:
                               return "Page";
                             case FailingStep::kTab:
                               return "InsertTab";
                           }
                           return "";
                         });

TEST_F(OpenPageTest, TheNewPageIsFittedToThePresentClientArea) {
  Start();
  // After the resize, the page is 699 wide and 400 - 20 - 10 - 56 = 314 high, placed at left 4 and
  // top 56.
  platform_.ResizeClient(main_window(), 700, 400);
  OpenTyped("http://127.0.0.1/x");
  EXPECT_EQ(PageOfTab(2).width(), 699);
  EXPECT_EQ(PageOfTab(2).height(), 400 - 20 - 10 - 56);
  EXPECT_EQ(PageOfTab(2).left(), 4);
  EXPECT_EQ(PageOfTab(2).top(), 56);
}

// The strip and the list are kept in step, so only a strip changed behind
// the program's back reaches these errors.
struct LookupCase {
  const char* name;
  // When true, the hidden blank tab 0 is shown and made current; when false, an extra tab is
  // inserted with no page in the list.
  bool onto_blank_tab;  // else onto a tab that has no page
  std::string text;
};

class BrokenLookupTest : public ProgramTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(BrokenLookupTest, IsAFatalError) {
  const LookupCase& c = GetParam();
  Start();
  // The handler is removed so that making the stray tab current changes nothing else. The refresh
  // command then looks up the page for that tab: tab 0 gives the below-one error, and a tab past
  // the page count gives the out-of-range error. The program exits with -1, and its exit routines
  // do not run.
  tabs().set_current_tab_changed_handler(nullptr);
  if (c.onto_blank_tab) {
    ASSERT_TRUE(tabs().SetTabHidden(0, false));
    tabs().SetCurrentTab(0);
  } else {
    tabs().SetCurrentTab(tabs().InsertTab("stray"));
  }
  EXPECT_EQ(ExitCodeOf([this] { Select("刷新(&R)"); }), -1);
  ASSERT_FALSE(platform_.message_boxes.empty());
  EXPECT_EQ(platform_.message_boxes.back().text, c.text);
  EXPECT_EQ(platform_.message_boxes.back().caption, "错误");
  EXPECT_FALSE(platform_.exit_routines_ran);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLookupTest,
    ::testing::Values(
        LookupCase{
            "BelowOne", true,
            "运行时出错!\r\n\r\n错误代码：4\r\n\r\n错误信息：数组成员引用下标必须大于等于1\r\n"},
        LookupCase{
            "AboveTheCount", false,
            "运行时出错!\r\n\r\n错误代码：1\r\n\r\n错误信息：数组成员引用下标超出定义范围\r\n"}),
    CaseName());

}  // namespace
}  // namespace tavern
