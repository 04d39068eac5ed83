#pragma once

#include <gtk/gtk.h>

namespace tavern::gtk {

// The window `widget` is in, for dialogs over it; null when it is in none.
inline GtkWindow* ToplevelWindow(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  if (!gtk_widget_is_toplevel(top) || !GTK_IS_WINDOW(top)) return nullptr;
  return GTK_WINDOW(top);
}

}  // namespace tavern::gtk
