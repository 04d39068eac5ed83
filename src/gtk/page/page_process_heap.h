#pragma once

namespace tavern::gtk {

// Gives the engine processes started after this call a C heap of one
// arena. Pages of a site share a process, and each drawing thread of it
// otherwise grows an arena of its own; when most of those pages close, the
// arenas keep what they freed, in pieces too small to hand back, for as
// long as the page left keeps the process. Call before any thread starts:
// it sets the environment they inherit.
void KeepPageProcessHeapsInOneArena();

}  // namespace tavern::gtk
