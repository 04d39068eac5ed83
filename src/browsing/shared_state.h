#pragma once

#include <string>

#include "browsing/browser_list.h"
#include "browsing/visited_pages.h"

namespace tavern {

// What every handler shares for the whole run.
struct SharedState {
  // The home page address; set once at start-up.
  std::string HomePage;
  // The browser boxes of the page tabs.
  BrowserList BrowserBoxes;
  // The search address (%s for the words) of config.ini; empty: none. Set
  // once at start-up.
  std::string SearchAddress;
  // The pages visited, this run's and the history's.
  VisitedPages Visited;
};

}  // namespace tavern
