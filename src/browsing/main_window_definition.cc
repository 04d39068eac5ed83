/*
 * Builds the main window's definition once and hands every caller the same object. Each helper
 * fills one component's ComponentDefinition, Menu lists the menu items in order with their levels,
 * and Build gathers both into the WindowDefinition. The component names and menu captions come
 * from the header constants, which the handlers use to look these parts up.
 */
#include "browsing/main_window_definition.h"

#include <utility>

#include "browsing/product.h"

namespace tavern {
namespace {

ComponentDefinition TabStrip() {
  ComponentDefinition c;
  c.name = kTabStripName;
  c.kind = ComponentKind::kTabStrip;
  // Read as left, top, width and height, the tab strip begins at 32, the toolbar's height, and 32
  // plus 24 ends at 56, where the page template begins.
  c.place = {2, 32, 942, 24};
  // The single starting tab is the form tab, kBlankTab 0.
  c.tabs = {"空白"};
  c.font_family = "宋体";
  c.font_pixels = 12;
  c.accessible_name = "页面标签";
  return c;
}

ComponentDefinition StatusBar() {
  ComponentDefinition c;
  c.name = kStatusBarName;
  c.kind = ComponentKind::kStatusBar;
  c.place = {0, 0, 0, 20};
  c.dock = Dock::kBottom;
  // Part 1 is kStatusTextPart, the part that every status text goes to; part 0 carries the fixed
  // label.
  c.parts = {{50, "状态："}, {-1, ""}};
  c.size_grip = false;
  c.accessible_name = "状态栏";
  return c;
}

ComponentDefinition PageTemplate() {
  ComponentDefinition c;
  c.name = kPageTemplateName;
  c.kind = ComponentKind::kWebView;
  c.place = {4, 56, 940, 528};
  // Kept hidden. Reaches in the key commands treats a focus equal to this component's name as the
  // page.
  c.visible = false;
  c.font_size = 2;
  c.offline = false;
  c.silent = true;
  c.accessible_name = "页面";
  return c;
}

ComponentDefinition AddressBox() {
  ComponentDefinition c;
  c.name = kAddressBoxName;
  c.kind = ComponentKind::kEditBox;
  c.place = {280, 8, 664, 20};
  c.tab_stop = true;
  c.accessible_name = "地址";
  return c;
}

ComponentDefinition AddressLabel() {
  ComponentDefinition c;
  c.name = kAddressLabelName;
  c.kind = ComponentKind::kLabel;
  c.place = {240, 0, 40, 32};
  c.text = "地址：";
  return c;
}

ComponentDefinition Toolbar() {
  using Style = ToolbarButtonStyle;
  ComponentDefinition c;
  c.name = kToolbarName;
  c.kind = ComponentKind::kToolbar;
  c.place = {0, 0, 0, 32};
  c.dock = Dock::kTop;
  c.flat = true;
  c.image_width = 22;
  c.image_height = 20;
  c.accessible_name = "工具栏";
  // The order here gives the ToolbarButton indices, the separator counted: home 0 to refresh 4,
  // separator 5, text size 6, print 7. Inserting or moving a button shifts every index the key
  // commands and handlers use.
  c.buttons = {
      {"转到首页", ToolbarImage::kHouse, Style::kButton, false},
      {"后退", ToolbarImage::kLeftArrow, Style::kButton, true},
      {"前进", ToolbarImage::kRightArrow, Style::kButton, false},
      {"停止", ToolbarImage::kStopSign, Style::kButton, false},
      {"刷新", ToolbarImage::kRefreshSheet, Style::kButton, false},
      {"", ToolbarImage::kNone, Style::kSeparator, false},
      {"字体", ToolbarImage::kLetterA, Style::kDropDown, false},
      {"打印", ToolbarImage::kPrinter, Style::kButton, false},
  };
  return c;
}

ComponentDefinition MenuLook() {
  ComponentDefinition c;
  c.name = kMenuLookName;
  c.kind = ComponentKind::kMenuLook;
  c.place = {480, 24, 40, 32};
  c.visible = false;
  c.font_family = "Segoe UI";
  return c;
}

MenuItemDefinition Item(int level, std::string caption, MenuCommand command, bool hidden = false) {
  MenuItemDefinition item;
  item.level = level;
  item.caption = std::move(caption);
  // Stored as the int form of MenuCommand, which the header names as this field's meaning.
  item.command = static_cast<int>(command);
  item.hidden = hidden;
  return item;
}

std::vector<MenuItemDefinition> Menu() {
  using C = MenuCommand;
  // Order and level together give the nesting: the five level-2 text size items follow the
  // kTextSizeMenuCaption item. The last top-level item, under kTabMenuCaption, is hidden and holds
  // the close-current-page command. The forward, back, text size and tab captions are the header
  // constants that handlers look up, so change them there.
  return {
      Item(0, "文件(&F)", C::kNone),
      Item(1, "另存为(&A)", C::kSaveAs),
      Item(1, kMenuSeparator, C::kNone),
      Item(1, "页面设置(&U)", C::kPageSetup),
      Item(1, "打印预览(&V)", C::kPrintPreview),
      Item(1, "打印本页(&P)", C::kPrint),
      Item(1, kMenuSeparator, C::kNone),
      Item(1, "退出(&X)", C::kExit),
      Item(0, "浏览(&V)", C::kNone),
      Item(1, kForwardMenuCaption, C::kForward),
      Item(1, kBackMenuCaption, C::kBack),
      Item(1, "首页(&H)", C::kHome),
      Item(1, "首页设置(&G)", C::kHomePageSettings),
      Item(1, kMenuSeparator, C::kNone),
      Item(1, "刷新(&R)", C::kRefresh),
      Item(1, "停止(&S)", C::kStop),
      Item(1, kMenuSeparator, C::kNone),
      Item(1, kTextSizeMenuCaption, C::kNone),
      Item(2, "最大(&G)", C::kTextSizeLargest),
      Item(2, "较大(&L)", C::kTextSizeLarger),
      Item(2, "中等(&M)", C::kTextSizeMedium),
      Item(2, "较小(&S)", C::kTextSizeSmaller),
      Item(2, "最小(&A)", C::kTextSizeSmallest),
      Item(0, "关于(&A)", C::kNone),
      Item(1, "关于浏览器(&B)", C::kAbout),
      Item(0, kTabMenuCaption, C::kNone, /*hidden=*/true),
      Item(1, "关闭当前页", C::kCloseCurrentPage),
  };
}

WindowDefinition Build() {
  WindowDefinition w;
  w.name = "main";
  w.caption = kMainWindowCaption;
  w.outer_width = 957;
  w.outer_height = 655;
  w.centred = true;
  w.stored_place = {50, 50};
  w.fixed_border = true;
  w.minimize_box = true;
  w.maximize_box = true;
  w.system_menu = true;
  w.show_in_taskbar = true;
  w.topmost = false;
  w.escape_closes = true;
  w.components = {TabStrip(),     StatusBar(), PageTemplate(), AddressBox(),
                  AddressLabel(), Toolbar(),   MenuLook()};
  w.menu = Menu();
  return w;
}

}  // namespace

const WindowDefinition& MainWindowDefinition() {
  // A function-local static: built on the first call, with initialisation that the language makes
  // thread-safe, and shared by every later caller.
  static const WindowDefinition definition = Build();
  return definition;
}

}  // namespace tavern
