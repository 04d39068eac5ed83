#include "browsing/tab_keys.h"

#include <algorithm>

#include "browsing/browser_lookup.h"
#include "browsing/main_window_definition.h"
#include "browsing/open_page.h"
#include "browsing/session_restore.h"

namespace tavern {

void ShowPageTabAfter(BrowserWindow& window, int step) {
  const int pages = window.state().BrowserBoxes.size();
  if (pages == 0) return;
  // Page tabs are 1 to pages; from the blank tab the first step lands on 1 or the last.
  const int current = std::clamp(window.tab_strip().CurrentTab(), step > 0 ? 0 : 1, pages);
  const int next = ((current - 1 + step) % pages + pages) % pages + 1;
  window.tab_strip().SetCurrentTab(next);
}

void ShowPageTab(BrowserWindow& window, int n) {
  const int pages = window.state().BrowserBoxes.size();
  if (pages == 0) return;
  if (n == kLastPageTab) n = pages;
  if (n >= 1 && n <= pages) window.tab_strip().SetCurrentTab(n);
}

void ReopenClosedTab(BrowserWindow& window) {
  std::optional<ClosedTab> closed = window.closed_tabs.TakeLatest();
  if (!closed) {
    BringBackPreviousPages(window);
    return;
  }
  if (!OpenSavedPage(window, closed->address, closed->saved_state)) {
    window.closed_tabs.Add(std::move(*closed));
    ShowInformation(window, kCreateBrowserFailedMessage);
    return;
  }
  // Opened as the last tab and made current: back to its place, the list first,
  // so that the strip's change shows the page that is now there.
  const int last = window.state().BrowserBoxes.size();
  const int place = std::clamp(closed->index, 1, last);
  if (place == last) return;
  window.state().BrowserBoxes.Move(last, place);
  window.tab_strip().MoveTab(last, place);
}

void FocusAddressBox(BrowserWindow& window) { window.address_box().FocusAndSelectAll(); }

void SwitchFocus(BrowserWindow& window, const std::string& focus) {
  if (focus == kAddressBoxName && !window.state().BrowserBoxes.empty()) {
    CurrentWebView(window).FocusPage();
  } else {
    FocusAddressBox(window);
  }
}

}  // namespace tavern
