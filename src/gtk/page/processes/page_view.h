#pragma once

#include <webkit2/webkit2.h>

namespace tavern::gtk {

// A new view for a page, with settings of its own, in the run's web
// context; the caller owns the one reference. With `related`, the view
// shares the engine process of that view; without, it starts one of its own.
WebKitWebView* NewPageView(WebKitWebView* related = nullptr);

// Destroys a view and drops the caller's reference.
void DropPageView(WebKitWebView* view);

// Starts the web process of a view that has loaded nothing yet, which would
// otherwise start only at its first load.
void StartWebProcess(WebKitWebView* view);

}  // namespace tavern::gtk
