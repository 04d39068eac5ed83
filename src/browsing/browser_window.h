#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "browsing/address_suggestions.h"

#include "browsing/closed_tabs.h"
#include "browsing/new_window_budget.h"
#include "browsing/page_sleep.h"
#include "browsing/shared_state.h"
#include "components/window_platform.h"
#include "storage/session_record.h"

namespace tavern {

// The main window as its handlers see it: the platform, the shared state
// and the window's components.
class BrowserWindow {
 public:
  // Finds the components of main window `window_id`; nullopt if one is missing.
  static std::optional<BrowserWindow> Bind(WindowPlatform& platform, SharedState& state,
                                           int32_t window_id);

  WindowPlatform& platform() const { return *platform_; }
  SharedState& state() const { return *state_; }
  int32_t window_id() const { return window_id_; }

  TabStrip& tab_strip() const { return *platform_->Get<TabStrip>(tab_strip_); }
  Component& tab_strip_place() const { return *platform_->GetComponent(tab_strip_); }
  StatusBar& status_bar() const { return *platform_->Get<StatusBar>(status_bar_); }
  ComponentRef status_bar_ref() const { return status_bar_; }
  EditBox& address_box() const { return *platform_->Get<EditBox>(address_box_); }
  Toolbar& toolbar() const { return *platform_->Get<Toolbar>(toolbar_); }
  Component& page_template() const { return *platform_->GetComponent(page_template_); }
  ComponentRef page_template_ref() const { return page_template_; }
  // The menu item with `caption` in the main window's definition.
  int menu_item(const char* caption) const;

  NewWindowBudget new_windows;
  ClosedTabs closed_tabs;
  PageSleep page_sleep;
  // The pages of the last run, which ended normally, while they are offered.
  std::optional<SessionRecord> previous_pages;
  // The list under the address box.
  AddressSuggestions address_suggestions;
  // The address each page committed last: the one its title is kept for.
  std::map<ComponentRef, std::string> committed_addresses;

 private:
  BrowserWindow(WindowPlatform& platform, SharedState& state, int32_t window_id)
      : platform_(&platform), state_(&state), window_id_(window_id) {}

  WindowPlatform* platform_;
  SharedState* state_;
  int32_t window_id_;
  ComponentRef tab_strip_, status_bar_, address_box_, toolbar_, page_template_;
};

}  // namespace tavern
