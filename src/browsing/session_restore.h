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
// it was. A session's first page that still stands at the home page is not
// opened twice: the start has opened it already. The status bar's notice
// says how many came back; nothing is asked, and a page that cannot be
// opened is left out. Gives how many came back.
int RestorePages(BrowserWindow& window, const std::vector<SessionRecord>& sessions);

}  // namespace tavern
