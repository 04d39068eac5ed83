/*
 * Builds a BrowserWindow by looking up its five named components in the loaded window and checking
 * that each one is of the expected kind. The menu lookup reads the window definition rather than
 * the live window.
 */
#include "browsing/browser_window.h"

#include "browsing/main_window_definition.h"

namespace tavern {

std::optional<BrowserWindow> BrowserWindow::Bind(WindowPlatform& platform, SharedState& state,
                                                 int32_t window_id) {
  BrowserWindow window(platform, state, window_id);
  // Writes the found reference into the member and reports whether it was found. The && chain
  // below stops at the first missing name.
  const auto find = [&](const char* name, ComponentRef& ref) {
    const std::optional<ComponentRef> found = platform.FindComponent(window_id, name);
    if (found) ref = *found;
    return found.has_value();
  };
  const bool complete =
      find(kTabStripName, window.tab_strip_) && find(kStatusBarName, window.status_bar_) &&
      find(kAddressBoxName, window.address_box_) && find(kToolbarName, window.toolbar_) &&
      find(kPageTemplateName, window.page_template_);
  // A name that exists but belongs to a component of another kind also fails the bind. The
  // accessors' unchecked dereferences rely on these checks.
  if (!complete || !platform.Get<TabStrip>(window.tab_strip_) ||
      !platform.Get<StatusBar>(window.status_bar_) || !platform.Get<EditBox>(window.address_box_) ||
      !platform.Get<Toolbar>(window.toolbar_) || !platform.Get<WebView>(window.page_template_)) {
    return std::nullopt;
  }
  return window;
}

int BrowserWindow::menu_item(const char* caption) const {
  return FindMenuItem(MainWindowDefinition(), caption);
}

}  // namespace tavern
