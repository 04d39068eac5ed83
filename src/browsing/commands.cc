/*
 * Turns main-window menu items and toolbar clicks into actions, mostly a web view command or a
 * text size on the current tab's page. Each page action first checks that the browser list is not
 * empty. This matters because CurrentWebView goes through BrowserBoxAt, which reports a fatal
 * error when there is no page tab. The home page, settings, About and exit work without any page.
 */
#include "browsing/commands.h"

#include <cstdlib>

#include "browsing/browser_lookup.h"
#include "browsing/main_window_definition.h"
#include "browsing/open_page.h"
#include "browsing/product.h"
#include "browsing/tab_closing.h"
#include "settings/settings_window.h"

namespace tavern {
namespace {

void PopupTextSizes(BrowserWindow& window, Point at) {
  // The pop-up is the menu item found by kTextSizeMenuCaption in the main window's definition.
  window.platform().PopupMenu(window.window_id(), window.menu_item(kTextSizeMenuCaption), at);
}

}  // namespace

void RunPageCommand(BrowserWindow& window, int code) {
  if (window.state().BrowserBoxes.empty()) return;
  CurrentWebView(window).RunCommand(code);
}

void SetTextSize(BrowserWindow& window, int size) {
  if (window.state().BrowserBoxes.empty()) return;
  CurrentWebView(window).SetFontSize(size);
}

void OpenHomePage(BrowserWindow& window) { OpenPage(window, window.state().HomePage); }

void ShowAbout(BrowserWindow& window) { ShowInformation(window, kAboutText); }

void RunMenuCommand(BrowserWindow& window, MenuCommand command) {
  switch (command) {
    case MenuCommand::kNone:
      return;
    case MenuCommand::kSaveAs:
      return RunPageCommand(window, kSaveAs);
    case MenuCommand::kPageSetup:
      return RunPageCommand(window, kPageSetup);
    case MenuCommand::kPrintPreview:
      return RunPageCommand(window, kPrintPreview);
    case MenuCommand::kPrint:
      return RunPageCommand(window, kPrint);
    case MenuCommand::kExit:
      window.platform().Exit(0);
      std::abort();  // Exit does not return
    case MenuCommand::kForward:
      return RunPageCommand(window, kGoForward);
    case MenuCommand::kBack:
      return RunPageCommand(window, kGoBack);
    case MenuCommand::kHome:
      return OpenHomePage(window);
    case MenuCommand::kHomePageSettings:
      return OpenSettingsWindow(window.platform());
    case MenuCommand::kRefresh:
      return RunPageCommand(window, kRefresh);
    case MenuCommand::kStop:
      return RunPageCommand(window, kStop);
    case MenuCommand::kTextSizeLargest:
      // The five sizes run from 4 for largest down to 0 for smallest, and are passed to the page's
      // SetFontSize.
      return SetTextSize(window, 4);
    case MenuCommand::kTextSizeLarger:
      return SetTextSize(window, 3);
    case MenuCommand::kTextSizeMedium:
      return SetTextSize(window, 2);
    case MenuCommand::kTextSizeSmaller:
      return SetTextSize(window, 1);
    case MenuCommand::kTextSizeSmallest:
      return SetTextSize(window, 0);
    case MenuCommand::kAbout:
      return ShowAbout(window);
    case MenuCommand::kCloseCurrentPage:
      return CloseCurrentPage(window);
  }
}

void RunToolbarButton(BrowserWindow& window, int index) {
  // Home and text size are handled before the empty-list check. Home opens its own tab, and the
  // refresh after the pop-up checks for a page itself.
  if (index == kHomeButton) return OpenHomePage(window);
  if (index == kTextSizeButton) {
    const Point pointer = window.platform().PointerPosition();
    // The pop-up opens offset by kPopupOffset from the pointer in both directions.
    PopupTextSizes(window, {pointer.x + kPopupOffset, pointer.y + kPopupOffset});
    // A size chosen in the pop-up is set by its own item afterwards.
    RunPageCommand(window, kRefresh);
    return;
  }
  // Every remaining button acts on the current page, so none of them does anything with no page
  // tab open.
  if (window.state().BrowserBoxes.empty()) return;
  WebView& page = CurrentWebView(window);
  switch (index) {
    case kBackButton:
      return page.RunCommand(kGoBack);
    case kForwardButton:
      return page.RunCommand(kGoForward);
    case kStopButton:
      return page.RunCommand(kStop);
    case kRefreshButton:
      return page.RunCommand(kRefresh);
    case kPrintButton:
      return page.RunCommand(kPrint);
    // Any other index, including a button not listed here, does nothing.
    default:
      return;
  }
}

// The index is unused: every drop-down arrow shows the text size menu at (x, y).
void ShowTextSizeMenu(BrowserWindow& window, int /*index*/, int x, int y) {
  PopupTextSizes(window, {x, y});
}

}  // namespace tavern
