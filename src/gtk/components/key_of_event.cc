/*
 * Maps GDK key, button and scroll events to the window's shortcut keys. KeyOfEvent matches the
 * modifier set exactly, so Ctrl+Alt+T gives nothing, then looks the lowercased keyval up in the
 * table for that set. KeyOfButton turns the mouse's side buttons into back and forward. WheelSteps
 * turns wheel motion into whole steps, carrying smooth-scroll fractions over between calls.
 */
#include "gtk/components/key_of_event.h"

#include <cmath>

namespace tavern::gtk {
namespace {

// Only Shift, Ctrl, Alt and the like count; Caps Lock and Num Lock are outside the default mask,
// so they never stop a shortcut.
guint Modifiers(guint state) { return state & gtk_accelerator_get_default_mod_mask(); }

}  // namespace

std::optional<WindowKey> KeyOfEvent(const GdkEventKey& event) {
  const guint modifiers = Modifiers(event.state);
  // Lowercasing lets Ctrl+R with Caps Lock, which arrives as keyval R, match GDK_KEY_r.
  const guint keyval = gdk_keyval_to_lower(event.keyval);
  if (modifiers == 0) {
    switch (keyval) {
      case GDK_KEY_F5:
        return WindowKey::kF5;
      case GDK_KEY_F6:
        return WindowKey::kF6;
      case GDK_KEY_F11:
        return WindowKey::kF11;
      default:
        return std::nullopt;
    }
  }
  if (modifiers == GDK_CONTROL_MASK) {
    switch (keyval) {
      case GDK_KEY_r:
        return WindowKey::kCtrlR;
      case GDK_KEY_f:
        return WindowKey::kCtrlF;
      case GDK_KEY_p:
        return WindowKey::kCtrlP;
      case GDK_KEY_w:
        return WindowKey::kCtrlW;
      case GDK_KEY_t:
        return WindowKey::kCtrlT;
      case GDK_KEY_l:
        return WindowKey::kCtrlL;
      case GDK_KEY_j:
        return WindowKey::kCtrlJ;
      case GDK_KEY_Tab:
      case GDK_KEY_KP_Tab:
        return WindowKey::kCtrlTab;
      case GDK_KEY_Page_Down:
      case GDK_KEY_KP_Page_Down:
        return WindowKey::kCtrlPageDown;
      case GDK_KEY_Page_Up:
      case GDK_KEY_KP_Page_Up:
        return WindowKey::kCtrlPageUp;
      case GDK_KEY_plus:
      case GDK_KEY_equal:
      case GDK_KEY_KP_Add:
        return WindowKey::kCtrlPlus;
      case GDK_KEY_minus:
      case GDK_KEY_KP_Subtract:
        return WindowKey::kCtrlMinus;
      case GDK_KEY_0:
      case GDK_KEY_KP_0:
        return WindowKey::kCtrl0;
      default:
        break;
    }
    // Ctrl+1 to Ctrl+9, on the main keys or the keypad.
    for (guint digit = 1; digit <= 9; ++digit) {
      // Relies on kCtrl1 to kCtrl9 being consecutive: Ctrl+3 or keypad 3 gives kCtrl1 + 2.
      if (keyval == GDK_KEY_0 + digit || keyval == GDK_KEY_KP_0 + digit) {
        return static_cast<WindowKey>(static_cast<int>(WindowKey::kCtrl1) + (digit - 1));
      }
    }
    return std::nullopt;
  }
  if (modifiers == (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) {
    switch (keyval) {
      case GDK_KEY_t:
        return WindowKey::kCtrlShiftT;
      // Shift turns Tab into ISO_Left_Tab.
      case GDK_KEY_ISO_Left_Tab:
      case GDK_KEY_Tab:
        return WindowKey::kCtrlShiftTab;
      // Where + is a shifted key.
      case GDK_KEY_plus:
        return WindowKey::kCtrlPlus;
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
      case GDK_KEY_d:
        return WindowKey::kAltD;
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
  // Only the single press counts; releases and the extra double- and triple-click events are
  // ignored, so one click steps once.
  if (event.type != GDK_BUTTON_PRESS) return std::nullopt;
  if (event.button == kBack) return WindowKey::kBackButton;
  if (event.button == kForward) return WindowKey::kForwardButton;
  return std::nullopt;
}

bool WheelSteps::IsCtrlScroll(const GdkEventScroll& event) {
  // An exact match, so Ctrl+Shift with the wheel is not a Ctrl scroll.
  return Modifiers(event.state) == GDK_CONTROL_MASK;
}

int WheelSteps::Take(const GdkEventScroll& event) {
  switch (event.direction) {
    case GDK_SCROLL_UP:
      return 1;
    case GDK_SCROLL_DOWN:
      return -1;
    case GDK_SCROLL_SMOOTH: {
      // Deltas are negated so that, as with the discrete directions, up is positive, then summed;
      // trunc takes whole steps toward zero and keeps the rest: downward deltas of 0.4 three times
      // leave -0.4, -0.8, then -1.2, returning -1 and keeping -0.2.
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
