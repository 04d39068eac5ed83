/*
 * Sizes the tab strip, the address box and the page tabs to the window's client area, and brings
 * the current page tab forward with its address and back and forward controls. FitPage is the one
 * sizing rule, used by FitLayout and ShowCurrentPage. ShowCurrentPage tells page_sleep which page
 * is in front before raising it.
 */
#include "browsing/page_layout.h"

#include <algorithm>

#include "browsing/browser_lookup.h"
#include "browsing/main_window_definition.h"
#include "text/shown_address.h"

namespace tavern {

void FitPage(BrowserWindow& window, Component& box) {
  // The page spans the client width less one, from its own top down to 10 pixels above the status
  // bar: a top of 60 and a status bar top of 500 give a height of 430.
  box.set_width(window.platform().ClientWidth(window.window_id()) - 1);
  box.set_height(window.status_bar().top() - 10 - box.top());
}

void ShowCurrentPage(BrowserWindow& window) {
  if (window.state().BrowserBoxes.empty()) return;
  const ComponentRef box = CurrentBrowserBox(window);
  WebView& page = *window.platform().Get<WebView>(box);
  // Called before the page is raised, so a sleeping page wakes (unless sleep is held) and the page
  // it replaces is stamped as last seen now.
  window.page_sleep.Shown(window, box);
  window.platform().BringToTop(box);
  window.address_box().set_text(ShownAddress(page.url()));
  FitPage(window, page);
  // The back and forward controls follow the page the user now sees.
  SetHistoryControl(window, kNavigateBack, page.CanGoBack());
  SetHistoryControl(window, kNavigateForward, page.CanGoForward());
}

void FitLayout(BrowserWindow& window) {
  const int client_width = window.platform().ClientWidth(window.window_id());
  window.tab_strip_place().set_width(client_width - 1);
  FitPage(window, window.page_template());
  EditBox& address_box = window.address_box();
  // Reaches to 10 pixels short of the right edge, but is never narrower than 50: a width of 200
  // with the box's left at 180 gives max(50, 10) = 50.
  address_box.set_width(std::max(50, client_width - 10 - address_box.left()));
  // Only the current page is fitted here; the others are fitted by ShowCurrentPage when they come
  // forward, and the template was fitted above so new copies start at the right size.
  if (window.state().BrowserBoxes.empty()) return;
  FitPage(window, *window.platform().GetComponent(CurrentBrowserBox(window)));
}

void SetHistoryControl(BrowserWindow& window, int command, bool enabled) {
  int button = 0;
  const char* item = nullptr;
  if (command == kNavigateForward) {
    button = kForwardButton;
    item = kForwardMenuCaption;
  } else if (command == kNavigateBack) {
    button = kBackButton;
    item = kBackMenuCaption;
  } else {
    // Any other command changes neither the toolbar nor the menu.
    return;
  }
  if (enabled) {
    window.toolbar().RemoveButtonState(button, kButtonDisabled);
  } else {
    window.toolbar().AddButtonState(button, kButtonDisabled);
  }
  // The menu item is disabled exactly when the button is, so both always agree.
  window.platform().SetMenuItemDisabled(window.window_id(), window.menu_item(item), !enabled);
}

}  // namespace tavern
