#pragma once

#include <webkit2/webkit2.h>

namespace tavern::gtk {

// A new view for a page, with settings of its own; the caller owns the one
// reference. The view made ahead, if there is one, is given first.
WebKitWebView* NewEngineView();

// Makes the next page's view now: the engine starts its processes while the
// program goes on building its window.
void MakeEngineViewAhead();

// Drops the view made ahead when no page has taken it.
void DropEngineViewAhead();

}  // namespace tavern::gtk
