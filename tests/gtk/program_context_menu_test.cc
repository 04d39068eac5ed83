// The engine's right-click menus in the program's words: on a link, an
// image, a text field and the page itself, no English item left, and the
// link opened in a new tab from its menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gtk/page_input.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

// A solid SVG served at /picture.svg, so the image element has an area to right-click.
constexpr char kPicture[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='120' height='80'>"
    "<rect width='120' height='80' fill='green'/></svg>";

// Only ASCII letters count. Every byte of a multibyte UTF-8 character is 0x80 or above, so "复制"
// gives false and "Copy" gives true.
bool HasLatinLetters(const std::string& label) {
  return std::any_of(label.begin(), label.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

class ContextMenuOnGtk : public ProgramOnGtk {
 protected:
  void SetUp() override {
    server_.AddPage("/picture.svg", "image/svg+xml", kPicture);
    server_.AddPage("/b", "text/html", Page("B", "page b"));
    server_.AddPage("/a", "text/html",
                    Page("A",
                         "<p><a id=link href=\"/b\" style=\"font-size:40px\">a link</a></p>"
                         "<p><img id=picture src=\"/picture.svg\"></p>"
                         "<p><input id=field value=\"some text\" style=\"font-size:30px\"></p>"
                         "<p id=text style=\"font-size:30px;margin-top:40px\">plain text</p>"));
    WriteHomePage(server_.Url("/a"));
    // Asserting in SetUp ends the test here if the program does not start.
    ASSERT_TRUE(Start());
  }
  PageInput Input() {
    return PageInput(ViewOfTab(1), [this](const std::string& s) { return RunScript(1, s); });
  }
  // Button 3 is the right button. The labels come from whatever menu is open once the wait ends.
  std::vector<std::string> RightClick(const std::string& id) {
    Input().ClickElement(id, 3);
    EXPECT_TRUE(WaitFor([] { return OpenContextMenu() != nullptr; })) << "no menu on " << id;
    return MenuItemLabels(OpenContextMenu());
  }
  // Waiting until no menu is open keeps the next case's wait from seeing this menu.
  void CloseMenu() {
    if (GtkMenu* menu = OpenContextMenu()) gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    ASSERT_TRUE(WaitFor([] { return OpenContextMenu() == nullptr; }));
  }
};

struct MenuCase {
  const char* element;
  // Labels that must appear somewhere in the menu, not its whole list of items.
  std::vector<std::string> among;
};

TEST_F(ContextMenuOnGtk, EachMenuIsInChineseWithTheItemsAMemberUses) {
  for (const MenuCase& c :
       {MenuCase{"link", {"在新标签页中打开链接", "复制链接地址", "链接另存为…"}},
        MenuCase{"picture", {"图片另存为…", "复制图片", "复制图片地址"}},
        MenuCase{"field", {"剪切", "复制", "粘贴", "全选"}}, MenuCase{"text", {"后退", "刷新"}}}) {
    // The field gets a plain click first, so the right click lands on a focused field.
    if (std::string(c.element) == "field") Input().ClickElement("field");
    const std::vector<std::string> labels = RightClick(c.element);
    for (const std::string& wanted : c.among) {
      EXPECT_NE(std::find(labels.begin(), labels.end(), wanted), labels.end())
          << c.element << ": " << wanted << " in " << ::testing::PrintToString(labels);
    }
    for (const std::string& label : labels) {
      EXPECT_FALSE(HasLatinLetters(label)) << c.element << ": " << label;
    }
    // Checked before front() and back(), which are undefined on an empty vector.
    ASSERT_FALSE(labels.empty());
    EXPECT_NE(labels.front(), "");
    EXPECT_NE(labels.back(), "");
    CloseMenu();
  }
}

TEST_F(ContextMenuOnGtk, ALinkOpensInANewTabFromItsMenu) {
  RightClick("link");
  // Chooses the open-link-in-new-tab item from the link's menu by its label.
  ASSERT_TRUE(ActivateMenuItem(OpenContextMenu(), "在新标签页中打开链接"));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  EXPECT_TRUE(WaitLoaded(2, server_.Url("/b")));
  // The tab the menu came from keeps its page.
  EXPECT_EQ(PageOfTab(1).url(), server_.Url("/a"));
}

}  // namespace
}  // namespace tavern::testing
