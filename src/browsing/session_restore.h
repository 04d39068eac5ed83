#pragma once

#include <string>
#include <vector>

#include "browsing/browser_window.h"
#include "storage/session_record.h"

namespace tavern {

// The status bar's notice after pages came back: "已恢复 3 个页面".
std::string RestoredPagesText(int count);

// Opens the pages of `sessions` behind the tabs open now (the home page's),
// in their order, each with its history, and shows again the one that was
// shown (of the last session that had one), else leaves the current tab as
// it was. Each comes back asleep (WebView::Asleep) but the one shown. A session's first page that
// still stands at the home page is not opened twice: the start has opened it already. The status
// bar's notice says how many came back; nothing is asked, and a page that cannot be opened is left
// out. Gives how many came back.
int RestorePages(BrowserWindow& window, const std::vector<SessionRecord>& sessions);

// How long the offer of the previous pages stands in the status bar.
inline constexpr int kPreviousPagesOfferMilliseconds = 20'000;
// The status bar's notice that offers the previous pages.
std::string PreviousPagesOfferText(int count);

// Offers `previous`, the pages of the last run that ended normally, if it
// has any: the status bar's notice names how many and brings them back when
// clicked, as Ctrl+Shift+T does while no closed tab waits; the notice goes
// by itself after kPreviousPagesOfferMilliseconds, the offer stays.
void OfferPreviousPages(BrowserWindow& window, SessionRecord previous);
// Brings the offered previous pages back, as RestorePages does, once;
// false when none are offered.
bool BringBackPreviousPages(BrowserWindow& window);
// Handler of a click on the status bar's notice: brings the previous pages
// back while the notice offers them; a notice of anything else does nothing.
void OnStatusNoticeClicked(BrowserWindow& window);

}  // namespace tavern
