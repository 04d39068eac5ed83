#include "app/home_page.h"

#include "browsing/open_page.h"
#include "browsing/product.h"
#include "settings/home_page_setting.h"
#include "text/trim.h"

namespace tavern {

std::string ReadHomePage(WindowPlatform& platform) {
  std::string home_page = ReadHomePageSetting(platform);
  // The trim only decides whether the value counts as empty; a value that
  // does not is used exactly as read.
  if (TrimSpaces(home_page).empty()) return std::string(kDefaultHomePage);
  return home_page;
}

void LoadHomePage(BrowserWindow& window) { ResetBrowserBoxes(window); }

void ResetBrowserBoxes(BrowserWindow& window) {
  window.state().BrowserBoxes = BrowserList();
  OpenPage(window, window.state().HomePage);
}

void ReleaseSharedState(SharedState& state) {
  std::string().swap(state.HomePage);
  state.BrowserBoxes.Release();
}

}  // namespace tavern
