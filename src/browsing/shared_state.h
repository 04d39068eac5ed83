#pragma once

#include <string>

#include "browsing/browser_list.h"
#include "browsing/site_permissions.h"
#include "browsing/visited_pages.h"

namespace tavern {

class DownloadList;

// What every handler shares for the whole run.
struct SharedState {
  // The home page address; set once at start-up.
  std::string HomePage;
  // The browser boxes of the page tabs.
  BrowserList BrowserBoxes;
  // The search address (%s for the words) of config.ini; empty: none. Set
  // once at start-up.
  std::string SearchAddress;
  // Minutes a page tab may stay unseen before it sleeps; 0: never. Set once
  // at start-up.
  int SleepMinutes = 0;
  // Which sites may notify; loaded once at start-up.
  SitePermissions NotifySites;
  // The run's downloads, listed; set once at start-up (none in some tests).
  DownloadList* Downloads = nullptr;
  // The pages visited, this run's and the history's.
  VisitedPages Visited;
};

}  // namespace tavern
