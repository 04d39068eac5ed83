#include "gtk/page_input.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

#include <sstream>
#include <vector>

namespace tavern::testing {
namespace {

Display* XDisplay() { return gdk_x11_display_get_xdisplay(gdk_display_get_default()); }

// The engine queues a page's mouse events apart from its keys and tells
// nothing of when the page has taken them: a key sent next may overtake a
// click still queued. Only a pause gives the page time for it.
void LetThePageTakeTheMouse() {
  DeliverInput();
  Linger(std::chrono::milliseconds(50));
}

void HoldKeys(GdkModifierType modifiers, bool down) {
  std::vector<KeySym> keys;
  if (modifiers & GDK_CONTROL_MASK) keys.push_back(XK_Control_L);
  if (modifiers & GDK_SHIFT_MASK) keys.push_back(XK_Shift_L);
  for (const KeySym key : keys) {
    XTestFakeKeyEvent(XDisplay(), XKeysymToKeycode(XDisplay(), key), down, CurrentTime);
  }
  XFlush(XDisplay());
}

}  // namespace

void PageInput::ClickElement(const std::string& id, int button, GdkModifierType modifiers) {
  const std::string where = script_("(() => { const r = document.getElementById('" + id +
                                    "').getBoundingClientRect();"
                                    " return Math.round(r.left + r.width / 2) + ' ' +"
                                    " Math.round(r.top + r.height / 2); })()");
  std::istringstream numbers(where);
  int x = -1, y = -1;
  numbers >> x >> y;
  ASSERT_GE(x, 0) << "no element " << id << ": " << where;
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view_));
  ASSERT_NE(window, nullptr);
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(window, &origin_x, &origin_y);
  GtkAllocation box;
  gtk_widget_get_allocation(GTK_WIDGET(view_), &box);
  if (!gtk_widget_get_has_window(GTK_WIDGET(view_))) {
    origin_x += box.x;
    origin_y += box.y;
  }
  XTestFakeMotionEvent(XDisplay(), -1, origin_x + x, origin_y + y, CurrentTime);
  LetThePageTakeTheMouse();
  HoldKeys(modifiers, true);
  XTestFakeButtonEvent(XDisplay(), static_cast<unsigned>(button), True, CurrentTime);
  XTestFakeButtonEvent(XDisplay(), static_cast<unsigned>(button), False, CurrentTime);
  XFlush(XDisplay());
  HoldKeys(modifiers, false);
  LetThePageTakeTheMouse();
}

void PageInput::Type(const std::string& text) {
  for (const char c : text) {
    Press(c == ' ' ? GDK_KEY_space : gdk_unicode_to_keyval(static_cast<unsigned char>(c)));
  }
}

void PageInput::Press(guint keyval) {
  const KeyCode code = XKeysymToKeycode(XDisplay(), keyval);
  ASSERT_NE(code, 0) << "no key for " << keyval;
  XTestFakeKeyEvent(XDisplay(), code, True, CurrentTime);
  XTestFakeKeyEvent(XDisplay(), code, False, CurrentTime);
  DeliverInput();
}

GtkMenu* OpenContextMenu() {
  GtkMenu* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* it = all; it != nullptr && found == nullptr; it = it->next) {
    auto* window = GTK_WINDOW(it->data);
    if (gtk_window_get_window_type(window) != GTK_WINDOW_POPUP) continue;
    if (!gtk_widget_get_mapped(GTK_WIDGET(window))) continue;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    if (child != nullptr && GTK_IS_MENU(child)) found = GTK_MENU(child);
  }
  g_list_free(all);
  return found;
}

namespace {

// A menu item's label without its mnemonic's underscores; empty for a separator.
std::string PlainLabel(GtkMenuItem* item) {
  const char* text = gtk_menu_item_get_label(item);
  std::string plain;
  for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c) {
    if (*c != '_') plain += *c;
  }
  return plain;
}

}  // namespace

std::vector<std::string> MenuItemLabels(GtkMenu* menu) {
  std::vector<std::string> labels;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* it = items; it != nullptr; it = it->next) {
    if (GTK_IS_MENU_ITEM(it->data)) labels.push_back(PlainLabel(GTK_MENU_ITEM(it->data)));
  }
  g_list_free(items);
  return labels;
}

bool ActivateMenuItem(GtkMenu* menu, const std::string& label) {
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  bool done = false;
  for (GList* it = items; it != nullptr && !done; it = it->next) {
    if (!GTK_IS_MENU_ITEM(it->data) || PlainLabel(GTK_MENU_ITEM(it->data)) != label) continue;
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), GTK_WIDGET(it->data), TRUE);
    done = true;
  }
  g_list_free(items);
  return done;
}

}  // namespace tavern::testing
