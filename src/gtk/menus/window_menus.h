#pragma once

#include <gtkmm/menu.h>
#include <gtkmm/menubar.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/window.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "components/component_ref.h"
#include "components/window_definition.h"

namespace tavern::gtk {

// The menus of one window, made from its definition's flat menu list: the
// menu bar, the pop-ups, and each item's disabled state wherever it shows.
class WindowMenus {
 public:
  // `definition` must outlive the menus; `selected` is called with an item
  // chosen in the menu bar, as an event of its own once the menu has closed.
  WindowMenus(const WindowDefinition& definition, std::function<void(int item)> selected);
  ~WindowMenus();
  WindowMenus(const WindowMenus&) = delete;
  WindowMenus& operator=(const WindowMenus&) = delete;

  // The menu bar; nullptr when the definition shows no menu.
  Gtk::MenuBar* menu_bar() { return menu_bar_.get(); }

  void SetMenuItemDisabled(int item, bool disabled);
  bool MenuItemDisabled(int item) const;
  // Every GTK item made from menu item `item`, in the menu bar and in open pop-ups.
  std::vector<Gtk::MenuItem*> MenuItemsOf(int item) const;
  // Pops up the items under `menu` at `screen_point` over `window` and
  // returns, once the pop-up has closed, the item chosen in it.
  std::optional<int> Popup(Gtk::Window& window, int menu, Point screen_point);
  // The pop-up open now; nullptr when none is.
  Gtk::Menu* open_popup() { return open_popup_; }

 private:
  void FillMenu(Gtk::MenuShell& shell, const std::vector<int>& items, bool popup);
  Gtk::MenuItem* MakeMenuItem(int item, bool popup);

  const WindowDefinition& definition_;
  std::function<void(int item)> selected_;
  std::string menu_look_class_;
  std::unique_ptr<Gtk::MenuBar> menu_bar_;
  std::vector<bool> menu_disabled_;
  std::multimap<int, Gtk::MenuItem*> menu_bar_items_;
  std::multimap<int, Gtk::MenuItem*> popup_items_;
  Gtk::Menu* open_popup_ = nullptr;
  std::optional<int> popup_choice_;
  // Lets a choice posted for later find out whether the menus are still there.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavern::gtk
