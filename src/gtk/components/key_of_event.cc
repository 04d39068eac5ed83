#include "gtk/components/key_of_event.h"

#include <cmath>

namespace tavern::gtk {
namespace {

guint Modifiers(guint state) { return state & gtk_accelerator_get_default_mod_mask(); }

}  // namespace

std::optional<WindowKey> KeyOfEvent(const GdkEventKey& event) {
  const guint modifiers = Modifiers(event.state);
  const guint keyval = gdk_keyval_to_lower(event.keyval);
  if (modifiers == 0 && keyval == GDK_KEY_F5) return WindowKey::kF5;
  if (modifiers == GDK_CONTROL_MASK) {
    switch (keyval) {
      case GDK_KEY_r:
        return WindowKey::kCtrlR;
      case GDK_KEY_f:
        return WindowKey::kCtrlF;
      case GDK_KEY_p:
        return WindowKey::kCtrlP;
      default:
        return std::nullopt;
    }
  }
  if (modifiers == GDK_MOD1_MASK) {
    switch (keyval) {
      case GDK_KEY_Left:
      case GDK_KEY_KP_Left:
        return WindowKey::kAltLeft;
      case GDK_KEY_Right:
      case GDK_KEY_KP_Right:
        return WindowKey::kAltRight;
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

std::optional<WindowKey> KeyOfButton(const GdkEventButton& event) {
  // X numbers the mouse's back and forward buttons 8 and 9.
  constexpr guint kBack = 8;
  constexpr guint kForward = 9;
  if (event.type != GDK_BUTTON_PRESS) return std::nullopt;
  if (event.button == kBack) return WindowKey::kBackButton;
  if (event.button == kForward) return WindowKey::kForwardButton;
  return std::nullopt;
}

bool WheelSteps::IsCtrlScroll(const GdkEventScroll& event) {
  return Modifiers(event.state) == GDK_CONTROL_MASK;
}

int WheelSteps::Take(const GdkEventScroll& event) {
  switch (event.direction) {
    case GDK_SCROLL_UP:
      return 1;
    case GDK_SCROLL_DOWN:
      return -1;
    case GDK_SCROLL_SMOOTH: {
      pending_ -= event.delta_y;
      const double whole = std::trunc(pending_);
      pending_ -= whole;
      return static_cast<int>(whole);
    }
    default:
      return 0;
  }
}

}  // namespace tavern::gtk
