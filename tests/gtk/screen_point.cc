/*
 * Maps widget-local coordinates to root-window coordinates in two steps: first a translation into
 * the toplevel, then the toplevel window's screen origin is added.
 */
#include "gtk/screen_point.h"

namespace tavern::testing {

GdkPoint ScreenPoint(GtkWidget* widget, int x, int y) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(widget);
  int in_toplevel_x = 0, in_toplevel_y = 0;
  gtk_widget_translate_coordinates(widget, toplevel, x, y, &in_toplevel_x, &in_toplevel_y);
  int origin_x = 0, origin_y = 0;
  // An unrealized toplevel has no GdkWindow, and its origin then stays 0, 0.
  if (GdkWindow* window = gtk_widget_get_window(toplevel)) {
    gdk_window_get_origin(window, &origin_x, &origin_y);
  }
  return {origin_x + in_toplevel_x, origin_y + in_toplevel_y};
}

}  // namespace tavern::testing
