#pragma once

#include <gtkmm/window.h>

#include "components/window_definition.h"

namespace tavern::gtk {

// Tells the window manager what `window` offers as `definition` describes
// it: a fixed border offers no edge to drag, and the minimise and maximise
// boxes; a window with neither has a close box alone. Takes effect once the
// window is realized.
void ApplyWindowManagerHints(Gtk::Window& window, const WindowDefinition& definition);

// Applies the hints when `window` is realized, and again when the window
// manager changes or the window is maximised or restored. `definition` must
// outlive the window.
void FollowWindowManager(Gtk::Window& window, const WindowDefinition& definition);

// Moves `window` where `definition` places it: centred on the primary
// monitor, or at its stored place.
void PlaceOnScreen(Gtk::Window& window, const WindowDefinition& definition);

}  // namespace tavern::gtk
