#pragma once

#include <string>

#include "browsing/browser_window.h"

namespace tavern {

// The history hears the pages: a visit at each committed load of an http
// or https page, and the title of the page it committed last.

// The web view that raised the event committed `address`: a visit.
void OnPageLoadCommitted(BrowserWindow& window, const std::string& address);
// The web view's title is now `title`: the title of its committed page,
// while it still shows that page.
void KeepPageTitle(BrowserWindow& window, const std::string& title);

}  // namespace tavern
