#pragma once

#include <webkit2/webkit2.h>

namespace tavern::gtk {

// The one web context of the run, made at the first call, which every view
// of the program uses (pages, the view made ahead, pop-ups, print previews),
// each page's process in the engine's sandbox where it can start (page_sandbox.h):
// the user's website data (website_data.h), a page that goes to another
// site moves to a process of that site, and a page's process that goes on
// growing is ended (the page then shows why, as do the other pages of its
// site that share it) rather than let take the machine's memory. Code that listens to the context
// (downloads) takes this one; it lives as long as the process, as the engine's default one does.
WebKitWebContext* EngineContext();

}  // namespace tavern::gtk
