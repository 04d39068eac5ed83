#pragma once

#include <gio/gio.h>

namespace tavern::gtk {

// Gives the engine processes started after this call a C heap of one
// arena. Pages of a site share a process, and each drawing thread of it
// otherwise grows an arena of its own; when most of those pages close, the
// arenas keep what they freed, in pieces too small to hand back, for as
// long as the page left keeps the process. Call before any thread starts:
// it sets the environment they inherit. A value the user set is kept.
void KeepPageProcessHeapsInOneArena();

// Keeps that setting out of a desktop program launched through `context`:
// it runs in the user's environment, not the page processes'.
void LeavePageProcessHeapsOut(GAppLaunchContext* context);

}  // namespace tavern::gtk
