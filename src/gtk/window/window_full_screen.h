#pragma once

#include <gdk/gdk.h>
#include <gtkmm/widget.h>
#include <gtkmm/window.h>

#include "gtk/placement/client_area.h"

namespace tavern::gtk {

// A window's full screen for one of its pages: the window covers the
// monitor it is on with the page alone, its menu bar and other components
// out of sight, and comes back as it was. A window manager that knows full
// screen covers the monitor and puts the window back (its place, size and
// maximised state); without one the window is moved and sized by itself.
class WindowFullScreen {
 public:
  // Full screen for `window`, whose menu bar (or nullptr) and client area
  // these are; they must outlive this.
  WindowFullScreen(Gtk::Window& window, Gtk::Widget* menu_bar, ClientArea& area);
  WindowFullScreen(const WindowFullScreen&) = delete;
  WindowFullScreen& operator=(const WindowFullScreen&) = delete;

  // Shows `page`, a child of the client area, alone over the whole screen.
  void Enter(GtkWidget* page);
  // Puts the window back as it was before Enter.
  void Leave();
  bool active() const { return page_ != nullptr; }

 private:
  Gtk::Window& window_;
  Gtk::Widget* const menu_bar_;
  ClientArea& area_;
  GtkWidget* page_ = nullptr;
  bool by_window_manager_ = false;
  bool menu_bar_was_shown_ = false;
  // Without a window manager: the place and size to come back to.
  GdkRectangle before_{};
};

}  // namespace tavern::gtk
