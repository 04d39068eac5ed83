/*
 * Checks the main and settings window definitions against what their handlers look up. Each
 * looked-up component name must exist with its expected kind. The toolbar and status bar index
 * constants must land on the intended entries. The menu's leaf items must carry commands, and the
 * submenus the handlers open must hold the expected commands in order. The lookups all go through
 * FindComponent, FindMenuItem and MenuChildren on the returned definition.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browsing/main_window_definition.h"
#include "settings/settings_window_definition.h"

namespace tavern {
namespace {

// The windows are data; what the handlers rely on in them is checked here:
// the names and captions they look up, the toolbar's indices and the menu's
// commands. Places and sizes are what the definition says and are seen in
// the tests of the real windows.

struct NamedComponent {
  // A name constant the handlers use, and the kind its component must have.
  const char* name;
  ComponentKind kind;
};

TEST(MainWindowDefinitionTest, HoldsEveryComponentTheHandlersLookUp) {
  const WindowDefinition& w = MainWindowDefinition();
  for (const auto& [name, kind] : std::vector<NamedComponent>{
           {kTabStripName, ComponentKind::kTabStrip},
           {kStatusBarName, ComponentKind::kStatusBar},
           {kPageTemplateName, ComponentKind::kWebView},
           {kAddressBoxName, ComponentKind::kEditBox},
           {kToolbarName, ComponentKind::kToolbar},
       }) {
    // FindComponent gives nullptr for an unknown name, and the ASSERT stops the test before c is
    // dereferenced.
    const ComponentDefinition* c = FindComponent(w, name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(c->kind, kind) << name;
  }
  EXPECT_FALSE(FindComponent(w, kPageTemplateName)->visible) << "the template is never shown";
  const ComponentDefinition& strip = *FindComponent(w, kTabStripName);
  // The strip's tab list must reach index kBlankTab, and the status bar's parts must reach
  // kStatusTextPart, so both indices read real entries.
  ASSERT_GT(strip.tabs.size(), static_cast<std::size_t>(kBlankTab));
  EXPECT_GT(FindComponent(w, kStatusBarName)->parts.size(),
            static_cast<std::size_t>(kStatusTextPart));
}

TEST(MainWindowDefinitionTest, TheToolbarIndicesNameTheirButtons) {
  const auto& buttons = FindComponent(MainWindowDefinition(), kToolbarName)->buttons;
  // With exactly kPrintButton + 1 buttons, print is the last one and every index checked below is
  // in range.
  ASSERT_EQ(buttons.size(), static_cast<std::size_t>(kPrintButton + 1));
  const auto tooltip = [&](int index) { return buttons[static_cast<std::size_t>(index)].tooltip; };
  EXPECT_EQ(tooltip(kHomeButton), "转到首页");
  EXPECT_EQ(tooltip(kBackButton), "后退");
  EXPECT_EQ(tooltip(kForwardButton), "前进");
  EXPECT_EQ(tooltip(kStopButton), "停止");
  EXPECT_EQ(tooltip(kRefreshButton), "刷新");
  // The separator and the drop-down carry no tooltip worth checking, so they are told apart by
  // style.
  EXPECT_EQ(buttons[kToolbarSeparator].style, ToolbarButtonStyle::kSeparator);
  EXPECT_EQ(buttons[kTextSizeButton].style, ToolbarButtonStyle::kDropDown);
  EXPECT_EQ(tooltip(kPrintButton), "打印");
}

TEST(MainWindowDefinitionTest, EveryItemThatOpensNoMenuHasACommand) {
  const WindowDefinition& w = MainWindowDefinition();
  for (int i = 0; i < static_cast<int>(w.menu.size()); ++i) {
    const MenuItemDefinition& item = w.menu[static_cast<std::size_t>(i)];
    // A leaf has no children and is no separator. Leaves must have a command and everything else
    // must have kNone, so headings and separators never run anything.
    const bool leaf = MenuChildren(w, i).empty() && item.caption != kMenuSeparator;
    EXPECT_EQ(item.command != static_cast<int>(MenuCommand::kNone), leaf) << item.caption;
  }
}

TEST(MainWindowDefinitionTest, TheMenusTheHandlersOpenHoldTheirCommands) {
  const WindowDefinition& w = MainWindowDefinition();
  const auto commands = [&](const char* caption) {
    std::vector<MenuCommand> found;
    // FindMenuItem answers a negative index for an unknown caption, which the EXPECT_GE reports.
    const int menu = FindMenuItem(w, caption);
    EXPECT_GE(menu, 0) << caption;
    for (const int i : MenuChildren(w, menu)) {
      found.push_back(static_cast<MenuCommand>(w.menu[static_cast<std::size_t>(i)].command));
    }
    return found;
  };
  using C = MenuCommand;
  EXPECT_EQ(commands(kTextSizeMenuCaption),
            (std::vector<C>{C::kTextSizeLargest, C::kTextSizeLarger, C::kTextSizeMedium,
                            C::kTextSizeSmaller, C::kTextSizeSmallest}));
  EXPECT_EQ(commands(kTabMenuCaption), std::vector<C>{C::kCloseCurrentPage});
  // The tab menu must be hidden in the menu bar.
  EXPECT_TRUE(w.menu[static_cast<std::size_t>(FindMenuItem(w, kTabMenuCaption))].hidden)
      << "the tab menu pops up only";
  EXPECT_EQ(w.menu[static_cast<std::size_t>(FindMenuItem(w, kForwardMenuCaption))].command,
            static_cast<int>(C::kForward));
  EXPECT_EQ(w.menu[static_cast<std::size_t>(FindMenuItem(w, kBackMenuCaption))].command,
            static_cast<int>(C::kBack));
}

TEST(SettingsWindowDefinitionTest, HoldsEveryComponentItsHandlersLookUp) {
  const WindowDefinition& w = SettingsWindowDefinition();
  for (const auto& [name, kind] : std::vector<NamedComponent>{
           {kHomePageEditName, ComponentKind::kEditBox},
           {kOkButtonName, ComponentKind::kButton},
           {kCancelButtonName, ComponentKind::kButton},
       }) {
    const ComponentDefinition* c = FindComponent(w, name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_EQ(c->kind, kind) << name;
  }
}

}  // namespace
}  // namespace tavern
