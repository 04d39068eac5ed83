#pragma once

#include <webkit2/webkit2.h>

namespace tavern::gtk {

// Keeps the document `view` has just committed out of the engine's
// back/forward cache when its main response said Cache-Control: no-store,
// so that going back or forward to it asks the server again (a mailbox
// after its logout); any other document may be cached as the engine likes.
// Called once a document has committed.
void KeepNoStorePageOutOfBackForwardCache(WebKitWebView* view);

}  // namespace tavern::gtk
