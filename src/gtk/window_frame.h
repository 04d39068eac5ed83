#pragma once

#include <gtkmm/window.h>

#include "components/window_definition.h"

namespace tavern::gtk {

// Tells the window manager what `window` offers as `definition` describes
// it: a fixed border offers no edge to drag, and the minimise and maximise
// boxes. Takes effect once the window is realized.
void ApplyWindowManagerHints(Gtk::Window& window, const WindowDefinition& definition);

// Moves `window` where `definition` places it: centred on the primary
// monitor, or at its stored place.
void PlaceOnScreen(Gtk::Window& window, const WindowDefinition& definition);

}  // namespace tavern::gtk
