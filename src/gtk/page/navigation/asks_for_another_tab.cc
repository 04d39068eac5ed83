/*
 * Tells a link click that asks for another tab from other navigations by the mouse button and the
 * Ctrl or Shift modifiers the engine reports with it.
 */
#include "gtk/page/navigation/asks_for_another_tab.h"

namespace tavern::gtk {

bool AsksForAnotherTab(WebKitNavigationAction* action) {
  if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED) {
    return false;
  }
  constexpr unsigned kMiddleButton = 2;
  if (webkit_navigation_action_get_mouse_button(action) == kMiddleButton) return true;
  return (webkit_navigation_action_get_modifiers(action) & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) !=
         0;
}

}  // namespace tavern::gtk
