#pragma once

#include <gtkmm/box.h>
#include <gtkmm/window.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "components/event_sources.h"
#include "components/window_definition.h"
#include "components/window_events.h"
#include "gtk/menus/window_menus.h"
#include "gtk/placement/client_area.h"
#include "gtk/window/window_components.h"
#include "gtk/window/window_full_screen.h"

namespace tavern::gtk {

// One window of the program, built from its definition: a top-level window
// with the menu bar and, under it, the client area that holds the
// components at their places.
class PlatformWindow {
 public:
  PlatformWindow(int32_t id, const WindowDefinition& definition, WindowEvents& events,
                 EventSources& sources);
  ~PlatformWindow();
  PlatformWindow(const PlatformWindow&) = delete;
  PlatformWindow& operator=(const PlatformWindow&) = delete;

  int32_t id() const { return id_; }
  WindowEvents& events() { return events_; }
  const WindowDefinition& definition() const { return definition_; }
  Gtk::Window& window() { return window_; }
  ClientArea& client_area() { return area_; }
  WindowComponents& components() { return *components_; }
  WindowMenus& menus() { return menus_; }
  // Whether a page of the window has the whole screen.
  bool full_screen() const { return full_screen_ && full_screen_->active(); }

  // Shows the window and the components marked visible.
  void Show();
  // Called when the user or Esc asks the window to close.
  void set_close_requested_handler(std::function<void()> handler);

  // Raises an event of the window itself, with the window as the source.
  void RaiseCreated();
  // The member closes the window: raised before it is destroyed.
  void RaiseClosing();
  void RaiseSizeChanged();
  void RaiseMenuItemSelected(int item);

 private:
  // Whether the focus is in a page: in its view or in a control of the
  // engine's inside it.
  bool FocusIsInPage();
  // The name of the component that holds the focus ("" for none).
  std::string FocusedComponent();
  // Offers the key to the window's handlers; whether they used it.
  bool OfferKey(const GdkEventKey& event, KeyOffer offer);
  bool on_window_key_press_first(GdkEventKey* event);
  bool on_window_key_press_event(GdkEventKey* event);
  bool on_window_delete_event(GdkEventAny* event);

  int32_t id_;
  WindowDefinition definition_;
  WindowEvents& events_;
  EventSources& sources_;

  Gtk::Window window_;
  Gtk::Box column_;
  WindowMenus menus_;
  ClientArea area_;
  std::unique_ptr<WindowComponents> components_;
  std::unique_ptr<WindowFullScreen> full_screen_;

  std::function<void()> close_requested_;
};

}  // namespace tavern::gtk
