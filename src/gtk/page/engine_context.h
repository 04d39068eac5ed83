#pragma once

#include <webkit2/webkit2.h>

namespace tavern::gtk {

// The web context of every page of the program, made on first use: the
// engine's own defaults, except that a page's process that goes on growing
// is ended (the page then shows why) rather than let take the machine's
// memory. Code that listens to the context (downloads) takes this one.
WebKitWebContext* EngineContext();

}  // namespace tavern::gtk
