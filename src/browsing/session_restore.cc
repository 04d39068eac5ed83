/*
 * Restores kept pages into tabs and offers the previous run's pages through a status-bar notice.
 * RestorePages opens each page asleep while page_sleep is held, then shows a single tab.
 * OfferPreviousPages stores the record in window.previous_pages. A click on the notice, or
 * BringBackPreviousPages, takes that record once and restores it.
 */
#include "browsing/session_restore.h"

#include "browsing/open_page.h"
#include "browsing/page_layout.h"

namespace tavern {

std::string RestoredPagesText(int count) { return "已恢复 " + std::to_string(count) + " 个页面"; }

std::string PreviousPagesOfferText(int count) {
  return "上次的 " + std::to_string(count) + " 个页面：点击此处或按 Ctrl+Shift+T 恢复";
}

int RestorePages(BrowserWindow& window, const std::vector<SessionRecord>& sessions) {
  TabStrip& tabs = window.tab_strip();
  // The home tab stays current unless a restored session names its shown page.
  const int home_tab = tabs.CurrentTab();
  int shown = home_tab;
  int count = 0;
  // Held because each opened page becomes the current tab along the way; it is released before
  // ShowCurrentPage, so only the final tab wakes.
  window.page_sleep.set_held(true);
  for (const SessionRecord& session : sessions) {
    for (std::size_t i = 0; i < session.pages.size(); ++i) {
      const SessionRecord::Page& page = session.pages[i];
      // The start has opened the home page already; one that holds typed
      // text still comes back, or the text would be lost.
      if (i == 0 && page.address == window.state().HomePage &&
          !window.platform().SavedStateHoldsTypedText(page.state)) {
        // If the session showed that skipped home page, the home tab is the one shown.
        if (session.shown == 0) shown = home_tab;
        continue;
      }
      // Each asleep: only the one shown in the end loads.
      if (!OpenSavedPage(window, page.address, page.state, /*asleep=*/true)) continue;
      ++count;
      // session.shown indexes this session's own pages; a later session's shown page replaces an
      // earlier one's.
      if (static_cast<int>(i) == session.shown) shown = tabs.CurrentTab();
    }
  }
  window.page_sleep.set_held(false);
  // With nothing opened, the current tab and the notice stay as they were.
  if (count == 0) return 0;
  tabs.SetCurrentTab(shown);
  ShowCurrentPage(window);
  window.status_bar().SetNotice(RestoredPagesText(count));
  return count;
}

void OfferPreviousPages(BrowserWindow& window, SessionRecord previous) {
  if (previous.pages.empty()) return;
  const std::string text = PreviousPagesOfferText(static_cast<int>(previous.pages.size()));
  window.previous_pages = std::move(previous);
  window.status_bar().SetNotice(text);
  WindowPlatform& platform = window.platform();
  // The timer holds the status bar's ref rather than the window, so a closed window is seen as a
  // null lookup.
  platform.StartTimer(kPreviousPagesOfferMilliseconds,
                      [&platform, bar = window.status_bar_ref(), text] {
                        // Unless the window is gone or the notice says something else now.
                        StatusBar* status = platform.Get<StatusBar>(bar);
                        if (status != nullptr && status->Notice() == text) status->SetNotice("");
                      });
}

bool BringBackPreviousPages(BrowserWindow& window) {
  if (!window.previous_pages) return false;
  // The record is taken and cleared before restoring, so a second request finds nothing. True is
  // returned even when no page opened, in which case the offer notice is cleared.
  const SessionRecord previous = std::move(*window.previous_pages);
  window.previous_pages.reset();
  if (RestorePages(window, {previous}) == 0) window.status_bar().SetNotice("");
  return true;
}

void OnStatusNoticeClicked(BrowserWindow& window) {
  if (!window.previous_pages) return;
  const int count = static_cast<int>(window.previous_pages->pages.size());
  // A click counts only while the notice still shows the offer; once another notice has replaced
  // it, the click does nothing.
  if (window.status_bar().Notice() == PreviousPagesOfferText(count)) BringBackPreviousPages(window);
}

}  // namespace tavern
