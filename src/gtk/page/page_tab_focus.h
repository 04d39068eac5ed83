#pragma once

#include <webkit2/webkit2.h>

namespace tavern::gtk {

// Makes the Tab key that moves the focus into `view` land on the page's
// first control (Shift+Tab: its last), not on the view as a whole, where
// nothing shows the focus; and a Tab with which the page gives the focus
// back to the window moves it one stop, not two.
void LetTabEnterThePage(WebKitWebView* view);

}  // namespace tavern::gtk
