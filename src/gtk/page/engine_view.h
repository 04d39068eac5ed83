#pragma once

#include <webkit2/webkit2.h>

namespace tavern::gtk {

// A new view for a page, with settings of its own; the caller owns the one
// reference.
WebKitWebView* NewEngineView();

// Starts the web process of a view that has loaded nothing yet, which would
// otherwise start only at its first load.
void StartWebProcess(WebKitWebView* view);

// Destroys a view and drops the caller's reference.
void DropEngineView(WebKitWebView* view);

}  // namespace tavern::gtk
