#pragma once

#include <string>

#include "browsing/browser_window.h"
#include "components/window_events.h"

namespace tavern {

// Handlers of the page web views' events. Each works on the web view that
// raised the event. The status bar, the address box and the back and
// forward controls follow only the page the user sees; the events of pages
// behind it leave them alone.

// The status bar names `address`, about to be visited.
HandlerResult OnPageBeforeNavigate(BrowserWindow& window, const std::string& address);
// The status bar shows the load percentage.
void OnPageProgressChange(BrowserWindow& window, int percent);
// The status bar says the page is ready, the address box shows `address`
// as a member reads it (ShownAddress).
void OnPageDocumentComplete(BrowserWindow& window, const std::string& address);
// The status bar shows `text`, the page's status text.
void OnPageStatusTextChange(BrowserWindow& window, const std::string& text);
// The page's tab shows `title` in 20 bytes.
void OnPageTitleChange(BrowserWindow& window, const std::string& title);
// The back or forward controls follow the page's history.
void OnPageCommandStateChange(BrowserWindow& window, int command, bool enabled);
// `address` opens in a new tab; the engine's own window never does.
HandlerResult OnPageNewWindow(BrowserWindow& window, const std::string& address);

}  // namespace tavern
