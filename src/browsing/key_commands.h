#pragma once

#include <string>

#include "browsing/browser_window.h"
#include "components/window_events.h"

namespace tavern {

// Handler of a key or gesture of the main window: runs the command the key
// stands for, as its toolbar button or menu item would. True when the key
// is the window's at this offer (used even while its command is disabled).
bool RunKeyCommand(BrowserWindow& window, const std::string& focus, WindowKey key, KeyOffer offer);

}  // namespace tavern
