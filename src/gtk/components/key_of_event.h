#pragma once

#include <gtk/gtk.h>

#include <optional>

#include "components/window_events.h"

namespace tavern::gtk {

// The window key a key press stands for; nullopt for the others.
std::optional<WindowKey> KeyOfEvent(const GdkEventKey& event);
// The window key a mouse button press stands for; nullopt for the others.
std::optional<WindowKey> KeyOfButton(const GdkEventButton& event);

// Turns a page's Ctrl+wheel scrolls into steps, one a notch. A smooth
// scroll (a touchpad's) steps once its moves add up to a notch.
class WheelSteps {
 public:
  // Whether the scroll is one with Ctrl held, which the page does not get.
  static bool IsCtrlScroll(const GdkEventScroll& event);
  // The steps that `event` completes, up (away from the user) positive.
  int Take(const GdkEventScroll& event);

 private:
  double pending_ = 0;
};

}  // namespace tavern::gtk
