#include "gtk/window/window_frame.h"

#include <gdk/gdkx.h>

#include <cstring>

namespace tavern::gtk {
namespace {

// Openbox reads no minimise or maximise function from the Motif hints: it
// keeps both boxes on every dialog and takes them away only from toolbar
// and menu windows. It offers maximise only to a window it may resize.
bool UnderOpenbox(GdkWindow* gdk_window) {
  GdkScreen* screen = gdk_window_get_screen(gdk_window);
  if (!GDK_IS_X11_SCREEN(screen)) return false;
  const char* name = gdk_x11_screen_get_window_manager_name(screen);
  return name != nullptr && std::strcmp(name, "Openbox") == 0;
}

// The states in which nothing holds a window's size.
constexpr int kFreeStates = GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN;

// Whether the window manager may only maximise the window where it may
// resize it, so that its size hints hold its fixed border.
bool HeldBySizeHints(GdkWindow* gdk_window, const WindowDefinition& definition) {
  return definition.fixed_border && definition.maximize_box && UnderOpenbox(gdk_window);
}

// Sets the size hints for the window's state: every size the user can drag
// to is its own (the one wider size allowed is half a step away, so no drag
// reaches it), while it is neither maximised nor full screen and the window
// manager holds it that way; else none.
void SetHeldSize(Gtk::Window& window, const WindowDefinition& definition, int state) {
  GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window.gobj()));
  if (gdk_window == nullptr || !HeldBySizeHints(gdk_window, definition) || (state & kFreeStates)) {
    gtk_window_set_geometry_hints(window.gobj(), nullptr, nullptr, GdkWindowHints(0));
    return;
  }
  GdkGeometry geometry{};
  geometry.min_width = geometry.base_width = definition.outer_width;
  geometry.min_height = geometry.base_height = geometry.max_height = definition.outer_height;
  geometry.max_width = definition.outer_width + 1;
  geometry.width_inc = 2;
  geometry.height_inc = 1;
  gtk_window_set_geometry_hints(window.gobj(), nullptr, &geometry,
                                GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE |
                                               GDK_HINT_BASE_SIZE | GDK_HINT_RESIZE_INC));
}

}  // namespace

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
    functions |= GDK_FUNC_MAXIMIZE;
    decorations |= GDK_DECOR_MAXIMIZE;
  }
  if (!definition.fixed_border || HeldBySizeHints(gdk_window, definition)) {
    functions |= GDK_FUNC_RESIZE;
  }
  if (!definition.fixed_border) decorations |= GDK_DECOR_RESIZEH;
  gdk_window_set_functions(gdk_window, static_cast<GdkWMFunction>(functions));
  gdk_window_set_decorations(gdk_window, static_cast<GdkWMDecoration>(decorations));
  if (!definition.minimize_box && !definition.maximize_box) {
    gdk_window_set_type_hint(gdk_window, UnderOpenbox(gdk_window) ? GDK_WINDOW_TYPE_HINT_TOOLBAR
                                                                  : GDK_WINDOW_TYPE_HINT_DIALOG);
  }
  SetHeldSize(window, definition, gdk_window_get_state(gdk_window));
}

void FollowWindowManager(Gtk::Window& window, const WindowDefinition& definition) {
  window.signal_realize().connect(
      [&window, &definition] { ApplyWindowManagerHints(window, definition); });
  window.signal_window_state_event().connect(
      [&window, &definition](GdkEventWindowState* event) {
        if (event->changed_mask & kFreeStates) {
          SetHeldSize(window, definition, event->new_window_state);
        }
        return false;
      },
      /*after=*/false);
  // Another window manager may read the hints otherwise.
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(window.gobj()));
  if (!GDK_IS_X11_SCREEN(screen)) return;
  g_object_set_data(G_OBJECT(window.gobj()), "tavern-window-definition",
                    const_cast<WindowDefinition*>(&definition));
  g_signal_connect_object(screen, "window-manager-changed",
                          G_CALLBACK(+[](GdkScreen*, GtkWindow* gtk_window) {
                            auto* shown = static_cast<const WindowDefinition*>(g_object_get_data(
                                G_OBJECT(gtk_window), "tavern-window-definition"));
                            if (shown != nullptr)
                              ApplyWindowManagerHints(*Glib::wrap(gtk_window), *shown);
                          }),
                          window.gobj(), GConnectFlags(0));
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
