#pragma once

namespace tavern::gtk {

// Makes the accessible "click" of a menu item whose menu is not open
// activate the item itself, as its mnemonic would. The toolkit's own
// action selects the item in its closed menu, which grabs with no window
// and walks up to the application's accessible (criticals of the toolkit,
// and a grab left behind). Items of an open menu, and items that open a
// submenu, keep the toolkit's action. Once per process; later calls do
// nothing.
void ActivateClosedMenuItemsDirectly();

}  // namespace tavern::gtk
