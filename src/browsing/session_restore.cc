#include "browsing/session_restore.h"

#include "browsing/open_page.h"

namespace tavern {

std::string RestoredPagesText(int count) { return "已恢复 " + std::to_string(count) + " 个页面"; }

int RestorePages(BrowserWindow& window, const std::vector<SessionRecord>& sessions) {
  TabStrip& tabs = window.tab_strip();
  const int home_tab = tabs.CurrentTab();
  int shown = home_tab;
  int count = 0;
  for (const SessionRecord& session : sessions) {
    for (std::size_t i = 0; i < session.pages.size(); ++i) {
      const SessionRecord::Page& page = session.pages[i];
      // The start has opened the home page already; one that holds typed
      // text still comes back, or the text would be lost.
      if (i == 0 && page.address == window.state().HomePage &&
          !window.platform().SavedStateHoldsTypedText(page.state)) {
        if (session.shown == 0) shown = home_tab;
        continue;
      }
      if (!OpenSavedPage(window, page.address, page.state)) continue;
      ++count;
      if (static_cast<int>(i) == session.shown) shown = tabs.CurrentTab();
    }
  }
  if (count == 0) return 0;
  tabs.SetCurrentTab(shown);
  window.status_bar().SetNotice(RestoredPagesText(count));
  return count;
}

}  // namespace tavern
