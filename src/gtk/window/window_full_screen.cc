/*
 * Shows one page over a whole monitor and puts the window back afterwards. Enter hides the menu
 * bar, has the client area show the page alone, then asks the window manager for full screen or,
 * where none offers it, records the window's place and size and covers the monitor itself. Leave
 * undoes whichever path Enter took, going by by_window_manager_ and before_, and shows the menu
 * bar again only if Enter hid it.
 */
#include "gtk/window/window_full_screen.h"

#include <gdk/gdkx.h>

namespace tavern::gtk {
namespace {

// Whether a window manager runs that puts windows into full screen.
bool WindowManagerDoesFullScreen(GdkScreen* screen) {
  return GDK_IS_X11_SCREEN(screen) &&
         gdk_x11_screen_supports_net_wm_hint(
             screen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN"));
}

// The monitor that holds most of `window`.
GdkRectangle MonitorOf(GtkWidget* window) {
  GdkRectangle geometry{0, 0, 0, 0};
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  GdkMonitor* monitor =
      gdk_window != nullptr ? gdk_display_get_monitor_at_window(display, gdk_window) : nullptr;
  // With no realized window, or no monitor under it, the primary monitor and then the first; an
  // all-zero rectangle when the display has none.
  if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr) monitor = gdk_display_get_monitor(display, 0);
  if (monitor != nullptr) gdk_monitor_get_geometry(monitor, &geometry);
  return geometry;
}

}  // namespace

WindowFullScreen::WindowFullScreen(Gtk::Window& window, Gtk::Widget* menu_bar, ClientArea& area)
    : window_(window), menu_bar_(menu_bar), area_(area) {}

void WindowFullScreen::Enter(GtkWidget* page) {
  // A second Enter while active only swaps the page, keeping the menu bar flag and stored place
  // from the first, so Leave still restores the original window.
  if (page_ != nullptr) {
    page_ = page;
    area_.ShowAlone(page);
    return;
  }
  page_ = page;
  menu_bar_was_shown_ = menu_bar_ != nullptr && menu_bar_->get_visible();
  if (menu_bar_was_shown_) menu_bar_->hide();
  area_.ShowAlone(page);
  by_window_manager_ = WindowManagerDoesFullScreen(window_.get_screen()->gobj());
  if (by_window_manager_) {
    window_.fullscreen();
    return;
  }
  window_.get_position(before_.x, before_.y);
  window_.get_size(before_.width, before_.height);
  const GdkRectangle monitor = MonitorOf(GTK_WIDGET(window_.gobj()));
  window_.move(monitor.x, monitor.y);
  window_.resize(monitor.width, monitor.height);
  if (GdkWindow* gdk_window = gtk_widget_get_window(GTK_WIDGET(window_.gobj()))) {
    gdk_window_raise(gdk_window);
  }
}

void WindowFullScreen::Leave() {
  if (page_ == nullptr) return;
  page_ = nullptr;
  if (by_window_manager_) {
    window_.unfullscreen();
  } else {
    window_.move(before_.x, before_.y);
    window_.resize(before_.width, before_.height);
  }
  if (menu_bar_was_shown_) menu_bar_->show();
  area_.ShowAll();
}

}  // namespace tavern::gtk
