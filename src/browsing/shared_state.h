#pragma once

#include <string>

#include "browsing/browser_list.h"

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
  // The run's downloads, listed; set once at start-up (none in some tests).
  DownloadList* Downloads = nullptr;
};

}  // namespace tavern
