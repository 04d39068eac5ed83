#pragma once

#include <webkit2/webkit2.h>

#include <functional>

namespace tavern::gtk {

// Where `view`'s document is scrolled to, read in a script world of the
// program's (the page's scripts cannot change what it reads): `done` gets
// it, or (0, 0) when it cannot be read, from the main loop, even after
// the view's owner let it go: `done` checks what it needs is still there.
void ReadScrollPosition(WebKitWebView* view, std::function<void(int x, int y)> done);
// Scrolls `view`'s document to (x, y), as far as it reaches.
void ScrollDocumentTo(WebKitWebView* view, int x, int y);

}  // namespace tavern::gtk
