#pragma once

#include <gtk/gtk.h>
#include <gtkmm/menu.h>
#include <webkit2/webkit2.h>

#include <string>
#include <vector>

#include "gtk/program_fixture.h"

namespace tavern::testing {

// What a user does inside a shown page, through the X server.
class PageInput {
 public:
  // Input into `view`; `script` runs a script in it and gives its value.
  PageInput(WebKitWebView* view, std::function<std::string(const std::string&)> script)
      : view_(view), script_(std::move(script)) {}

  // Clicks the middle of the element with `id` with mouse `button`, holding
  // `modifiers` (GDK_CONTROL_MASK, GDK_SHIFT_MASK).
  void ClickElement(const std::string& id, int button = 1,
                    GdkModifierType modifiers = GdkModifierType(0));
  // Types `text` as keys (ASCII letters, digits and spaces).
  static void Type(const std::string& text);
  // Presses and releases one key.
  static void Press(guint keyval);

 private:
  WebKitWebView* view_;
  std::function<std::string(const std::string&)> script_;
};

// The engine's context menu open now; nullptr when none is.
GtkMenu* OpenContextMenu();
// The labels of `menu`'s items in order, without mnemonics; "" for a separator.
std::vector<std::string> MenuItemLabels(GtkMenu* menu);
// Activates the item of `menu` whose label is `label`; false when it has none.
bool ActivateMenuItem(GtkMenu* menu, const std::string& label);

}  // namespace tavern::testing
