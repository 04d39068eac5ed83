/*
 * Finds the browser box, and its web view, behind a tab of the main window. BrowserBoxAt reports a
 * FatalError for an index outside 1 to the list's size, so the current-tab lookups need a page tab
 * to be shown. IsShownPage checks the range itself and answers false instead.
 */
#include "browsing/browser_lookup.h"

#include "browsing/fatal_error.h"

namespace tavern {

ComponentRef BrowserBoxAt(BrowserWindow& window, int k) {
  const BrowserList& boxes = window.state().BrowserBoxes;
  if (k < 1) FatalError(window.platform(), kIndexBelowOne, kIndexBelowOneMessage);
  if (k > boxes.size()) FatalError(window.platform(), kIndexAboveCount, kIndexAboveCountMessage);
  return boxes.at(k);
}

ComponentRef CurrentBrowserBox(BrowserWindow& window) {
  return BrowserBoxAt(window, window.tab_strip().CurrentTab());
}

WebView& CurrentWebView(BrowserWindow& window) {
  return *window.platform().Get<WebView>(CurrentBrowserBox(window));
}

bool IsShownPage(BrowserWindow& window, ComponentRef page) {
  const BrowserList& boxes = window.state().BrowserBoxes;
  const int k = window.tab_strip().CurrentTab();
  return k >= 1 && k <= boxes.size() && boxes.at(k) == page;
}

}  // namespace tavern
