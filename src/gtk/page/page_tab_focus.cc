#include "gtk/page/page_tab_focus.h"

namespace tavern::gtk {
namespace {

// Hands the page one press of Tab (Shift+Tab when `backward`), as if typed.
void SendTab(GtkWidget* view, bool backward) {
  GdkWindow* window = gtk_widget_get_window(view);
  GdkDisplay* display = gtk_widget_get_display(view);
  if (window == nullptr || display == nullptr) return;
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(window));
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.state = backward ? GDK_SHIFT_MASK : 0;
  event->key.keyval = backward ? GDK_KEY_ISO_Left_Tab : GDK_KEY_Tab;
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), GDK_KEY_Tab, &keys,
                                        &count) &&
      count > 0) {
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
    event->key.group = static_cast<guint8>(keys[0].group);
  }
  g_free(keys);
  if (GdkSeat* seat = gdk_display_get_default_seat(display)) {
    gdk_event_set_device(event, gdk_seat_get_keyboard(seat));
  }
  gtk_widget_event(view, event);
  event->type = GDK_KEY_RELEASE;
  gtk_widget_event(view, event);
  gdk_event_free(event);
}

gboolean OnFocus(GtkWidget* view, GtkDirectionType direction, gpointer /*data*/) {
  if (gtk_widget_has_focus(view)) return FALSE;
  if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) return FALSE;
  gtk_widget_grab_focus(view);
  // Once the page knows it has the focus, it moves on from its document to
  // its first (or last) control; with none, it hands the focus on to the
  // next control of the window.
  struct Pending {
    GtkWidget* view;
    bool backward;
  };
  g_object_ref(view);
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer data) -> gboolean {
        auto* pending = static_cast<Pending*>(data);
        if (gtk_widget_has_focus(pending->view)) SendTab(pending->view, pending->backward);
        return G_SOURCE_REMOVE;
      },
      new Pending{view, direction == GTK_DIR_TAB_BACKWARD},
      [](gpointer data) {
        auto* pending = static_cast<Pending*>(data);
        g_object_unref(pending->view);
        delete pending;
      });
  return TRUE;
}

}  // namespace

void LetTabEnterThePage(WebKitWebView* view) {
  g_signal_connect(view, "focus", G_CALLBACK(OnFocus), nullptr);
}

}  // namespace tavern::gtk
