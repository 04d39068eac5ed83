#include "gtk/window_frame.h"

namespace tavern::gtk {

void ApplyWindowManagerHints(Gtk::Window& window, const WindowDefinition& definition) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window.gobj()));
  if (gdk_window == nullptr) return;
  // A fixed border: the window manager offers no edge to drag, but the
  // window still moves, minimises and maximises as its definition allows.
  int functions = GDK_FUNC_MOVE | GDK_FUNC_CLOSE;
  int decorations = GDK_DECOR_BORDER | GDK_DECOR_TITLE;
  if (definition.system_menu) decorations |= GDK_DECOR_MENU;
  if (definition.minimize_box) {
    functions |= GDK_FUNC_MINIMIZE;
    decorations |= GDK_DECOR_MINIMIZE;
  }
  if (definition.maximize_box) {
    // Window managers such as openbox take maximise away from a window that
    // may not be resized; such a window keeps the function, and a fixed
    // border still shows no edge to drag.
    functions |= GDK_FUNC_MAXIMIZE | GDK_FUNC_RESIZE;
    decorations |= GDK_DECOR_MAXIMIZE;
  }
  if (!definition.fixed_border) {
    functions |= GDK_FUNC_RESIZE;
    decorations |= GDK_DECOR_RESIZEH;
  }
  gdk_window_set_functions(gdk_window, static_cast<GdkWMFunction>(functions));
  gdk_window_set_decorations(gdk_window, static_cast<GdkWMDecoration>(decorations));
}

void PlaceOnScreen(Gtk::Window& window, const WindowDefinition& definition) {
  if (!definition.centred) {
    window.move(definition.stored_place.x, definition.stored_place.y);
    return;
  }
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
  if (monitor == nullptr && display != nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return;
  GdkRectangle screen;
  gdk_monitor_get_geometry(monitor, &screen);
  // Halves rounded toward zero.
  window.move(screen.x + (screen.width - definition.outer_width) / 2,
              screen.y + (screen.height - definition.outer_height) / 2);
}

}  // namespace tavern::gtk
