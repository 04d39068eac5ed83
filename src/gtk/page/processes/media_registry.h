#pragma once

#include <gio/gio.h>

namespace tavern::gtk {

// The engine makes the folder of the media framework's plug-in registry
// writable in the sandbox; where GST_REGISTRY does not name the registry,
// that folder is the whole user cache folder: every program's caches, this
// one's HTTP cache of the member's pages among them. This puts the registry
// of the processes started after it in a folder of its own (unless the
// user named one). Call before any thread starts: it sets the environment.
void KeepTheMediaRegistryApart();

// Keeps that setting out of a desktop program launched through `context`.
void LeaveTheMediaRegistryOut(GAppLaunchContext* context);

}  // namespace tavern::gtk
