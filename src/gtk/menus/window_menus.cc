/*
 * Builds GTK menus from a window definition's flat item list. The constructor fills a menu bar
 * from the visible level-0 items; Popup builds a fresh menu on each call and runs a nested loop
 * until it closes. Both go through FillMenu and MakeMenuItem, which record each widget by item
 * index so SetMenuItemDisabled can reach it, while menu_disabled_ keeps the state for widgets made
 * later.
 */
#include "gtk/menus/window_menus.h"

#include <glibmm/main.h>
#include <gtkmm/separatormenuitem.h>

#include <utility>

#include "gtk/menus/menu_label.h"
#include "gtk/menus/menu_look.h"

namespace tavern::gtk {

WindowMenus::WindowMenus(const WindowDefinition& definition, std::function<void(int item)> selected)
    : definition_(definition), selected_(std::move(selected)) {
  menu_disabled_.resize(definition_.menu.size());
  for (std::size_t i = 0; i < definition_.menu.size(); ++i) {
    menu_disabled_[i] = definition_.menu[i].disabled;
  }
  for (const ComponentDefinition& c : definition_.components) {
    // If several menu-look components are defined, the last one's font sets the look.
    if (c.kind == ComponentKind::kMenuLook) menu_look_class_ = MenuLookClass(c.font_family);
  }
  std::vector<int> menus;
  for (std::size_t i = 0; i < definition_.menu.size(); ++i) {
    const MenuItemDefinition& item = definition_.menu[i];
    if (item.level == 0 && !item.hidden) menus.push_back(static_cast<int>(i));
  }
  // No visible level-0 item means no menu bar, and menu_bar() stays nullptr.
  if (menus.empty()) return;
  menu_bar_ = std::make_unique<Gtk::MenuBar>();
  ApplyMenuLook(*menu_bar_, menu_look_class_);
  FillMenu(*menu_bar_, menus, /*popup=*/false);
}

// Idle callbacks posted by MakeMenuItem hold their own copy of alive_, so they see this and skip
// calling selected_.
WindowMenus::~WindowMenus() { *alive_ = false; }

void WindowMenus::SetMenuItemDisabled(int item, bool disabled) {
  // Out-of-range items are ignored; MenuItemDisabled likewise answers false for them.
  if (item < 0 || item >= static_cast<int>(menu_disabled_.size())) return;
  menu_disabled_[static_cast<std::size_t>(item)] = disabled;
  for (Gtk::MenuItem* menu_item : MenuItemsOf(item)) menu_item->set_sensitive(!disabled);
}

bool WindowMenus::MenuItemDisabled(int item) const {
  if (item < 0 || item >= static_cast<int>(menu_disabled_.size())) return false;
  return menu_disabled_[static_cast<std::size_t>(item)];
}

std::vector<Gtk::MenuItem*> WindowMenus::MenuItemsOf(int item) const {
  std::vector<Gtk::MenuItem*> items;
  for (const auto* map : {&menu_bar_items_, &popup_items_}) {
    const auto [begin, end] = map->equal_range(item);
    for (auto it = begin; it != end; ++it) items.push_back(it->second);
  }
  return items;
}

std::optional<int> WindowMenus::Popup(Gtk::Window& window, int menu, Point screen_point) {
  Gtk::Menu popup;
  ApplyMenuLook(popup, menu_look_class_);
  FillMenu(popup, MenuChildren(definition_, menu), /*popup=*/true);
  popup.attach_to_widget(window);
  popup.show_all();

  // Cleared first, so closing the menu without choosing returns nullopt.
  popup_choice_.reset();
  Glib::RefPtr<Glib::MainLoop> loop = Glib::MainLoop::create();
  // The menu closes before the chosen item activates, in the same dispatch:
  // by the time the loop has stopped, the choice is known.
  sigc::connection closed = popup.signal_deactivate().connect([loop] { loop->quit(); });

  GdkWindow* toplevel = gtk_widget_get_window(GTK_WIDGET(window.gobj()));
  GdkEvent* trigger = gtk_get_current_event();
  if (toplevel != nullptr) {
    int origin_x = 0, origin_y = 0;
    gdk_window_get_origin(toplevel, &origin_x, &origin_y);
    // The screen point is made window-relative: (500, 300) over a window at (100, 50) gives a 1x1
    // rectangle at (400, 250).
    const GdkRectangle at{screen_point.x - origin_x, screen_point.y - origin_y, 1, 1};
    gtk_menu_popup_at_rect(popup.gobj(), toplevel, &at, GDK_GRAVITY_NORTH_WEST,
                           GDK_GRAVITY_NORTH_WEST, trigger);
  }
  // gtk_get_current_event returns a copy, or nullptr outside an event, which the caller must free.
  if (trigger != nullptr) gdk_event_free(trigger);

  // Without a GdkWindow, or if GTK did not show the menu, no loop runs and nothing is chosen.
  if (toplevel != nullptr && popup.get_visible()) {
    open_popup_ = &popup;
    loop->run();
    open_popup_ = nullptr;
  }
  closed.disconnect();
  // The pop-up's widgets go with the local menu, so their entries must not outlive this call.
  popup_items_.clear();
  popup.detach();
  return popup_choice_;
}

void WindowMenus::FillMenu(Gtk::MenuShell& shell, const std::vector<int>& items, bool popup) {
  for (const int item : items) {
    const MenuItemDefinition& definition = definition_.menu[static_cast<std::size_t>(item)];
    if (definition.hidden) continue;
    // Separators are matched by caption and get no entry in the item maps.
    if (definition.caption == kMenuSeparator) {
      shell.append(*Gtk::make_managed<Gtk::SeparatorMenuItem>());
      continue;
    }
    Gtk::MenuItem* menu_item = MakeMenuItem(item, popup);
    const std::vector<int> children = MenuChildren(definition_, item);
    if (!children.empty()) {
      auto* submenu = Gtk::make_managed<Gtk::Menu>();
      ApplyMenuLook(*submenu, menu_look_class_);
      FillMenu(*submenu, children, popup);
      menu_item->set_submenu(*submenu);
    }
    shell.append(*menu_item);
  }
}

Gtk::MenuItem* WindowMenus::MakeMenuItem(int item, bool popup) {
  const MenuItemDefinition& definition = definition_.menu[static_cast<std::size_t>(item)];
  auto* menu_item = Gtk::make_managed<Gtk::MenuItem>(MnemonicLabel(definition.caption), true);
  menu_item->set_sensitive(!MenuItemDisabled(item));
  (popup ? popup_items_ : menu_bar_items_).emplace(item, menu_item);
  if (MenuChildren(definition_, item).empty()) {
    if (popup) {
      // The choice is only stored; Popup returns it after its loop ends.
      menu_item->signal_activate().connect([this, item] { popup_choice_ = item; });
    } else {
      // Raised as an event of its own, once the menu has closed.
      menu_item->signal_activate().connect([this, item, alive = alive_] {
        Glib::signal_idle().connect_once([this, item, alive] {
          if (*alive && selected_) selected_(item);
        });
      });
    }
  }
  return menu_item;
}

}  // namespace tavern::gtk
