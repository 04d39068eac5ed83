/*
 * Swaps the accessible action table of GTK menu items for DoMenuItemAction, which activates a leaf
 * item of an unmapped menu itself and hands every other case to the toolkit's saved handler.
 */
#include "gtk/menus/menu_item_action.h"

#include <gtk/gtk-a11y.h>
#include <gtk/gtk.h>

namespace tavern::gtk {
namespace {

gboolean (*toolkit_do_action)(AtkAction* action, gint i) = nullptr;

gboolean DoMenuItemAction(AtkAction* action, gint i) {
  GtkWidget* item = gtk_accessible_get_widget(GTK_ACCESSIBLE(action));
  GtkWidget* shell = item != nullptr ? gtk_widget_get_parent(item) : nullptr;
  // A closed leaf: action 0, on an item inside a GtkMenu that is not mapped, with no submenu.
  const bool closed_leaf = i == 0 && GTK_IS_MENU_ITEM(item) && GTK_IS_MENU(shell) &&
                           !gtk_widget_get_mapped(shell) &&
                           gtk_menu_item_get_submenu(GTK_MENU_ITEM(item)) == nullptr;
  if (!closed_leaf) return toolkit_do_action(action, i);
  // An insensitive or hidden item does nothing and reports failure.
  if (!gtk_widget_is_sensitive(item) || !gtk_widget_get_visible(item)) return FALSE;
  gtk_menu_item_activate(GTK_MENU_ITEM(item));
  return TRUE;
}

}  // namespace

void ActivateClosedMenuItemsDirectly() {
  if (toolkit_do_action != nullptr) return;
  // The class stays referenced, so the changed table stays in force.
  gpointer item_class = g_type_class_ref(GTK_TYPE_MENU_ITEM_ACCESSIBLE);
  auto* action = static_cast<AtkActionIface*>(g_type_interface_peek(item_class, ATK_TYPE_ACTION));
  if (action == nullptr || action->do_action == nullptr) return;
  toolkit_do_action = action->do_action;
  action->do_action = DoMenuItemAction;
}

}  // namespace tavern::gtk
