#pragma once

#include <gtk/gtk.h>

namespace tavern::testing {

// Where the point (x, y) of `widget` lies on the screen, in root window
// coordinates. Goes through the toplevel: a widget with a window of its own
// has its allocation in its parent's window, not in its own.
GdkPoint ScreenPoint(GtkWidget* widget, int x, int y);

}  // namespace tavern::testing
