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

bool IsTab(const GdkEventKey& event) {
  const bool tab = event.keyval == GDK_KEY_Tab || event.keyval == GDK_KEY_ISO_Left_Tab ||
                   event.keyval == GDK_KEY_KP_Tab;
  return tab && (event.state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) == 0;
}

// The last Tab a page was given, kept on its window: the engine answers a
// key from the page's process later, and when the page gives the focus
// back to the window with a Tab, the engine moves the focus on and then
// hands the same Tab back to the window, which would move it once more.
struct TabGivenToAPage {
  GtkWidget* view = nullptr;  // weak
  guint32 time = 0;
};

constexpr char kTabGivenKey[] = "tavern-tab-given-to-a-page";

gboolean OnWindowKeyPress(GtkWidget* window, GdkEventKey* event, gpointer /*data*/) {
  auto* given = static_cast<TabGivenToAPage*>(g_object_get_data(G_OBJECT(window), kTabGivenKey));
  if (given == nullptr || given->view == nullptr || !IsTab(*event) || event->time != given->time) {
    return FALSE;
  }
  // The page's own Tab: moved on from the page already when it left it.
  if (gtk_window_get_focus(GTK_WINDOW(window)) == given->view) return FALSE;
  // The view waits for the key it handed back, and would take the next one
  // it is given (the next Tab into the page) for it: it is given this one.
  gtk_widget_event(given->view, reinterpret_cast<GdkEvent*>(event));
  return TRUE;
}

gboolean OnViewKeyPress(GtkWidget* view, GdkEventKey* event, gpointer /*data*/) {
  if (!IsTab(*event)) return FALSE;
  GtkWidget* window = gtk_widget_get_toplevel(view);
  if (!GTK_IS_WINDOW(window)) return FALSE;
  auto* given = static_cast<TabGivenToAPage*>(g_object_get_data(G_OBJECT(window), kTabGivenKey));
  if (given == nullptr) {
    given = new TabGivenToAPage;
    g_object_set_data_full(G_OBJECT(window), kTabGivenKey, given, [](gpointer data) {
      auto* old = static_cast<TabGivenToAPage*>(data);
      if (old->view != nullptr) {
        g_object_remove_weak_pointer(G_OBJECT(old->view), reinterpret_cast<gpointer*>(&old->view));
      }
      delete old;
    });
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnWindowKeyPress), nullptr);
  }
  if (given->view != view) {
    if (given->view != nullptr) {
      g_object_remove_weak_pointer(G_OBJECT(given->view),
                                   reinterpret_cast<gpointer*>(&given->view));
    }
    given->view = view;
    g_object_add_weak_pointer(G_OBJECT(view), reinterpret_cast<gpointer*>(&given->view));
  }
  given->time = event->time;
  return FALSE;
}

}  // namespace

void LetTabEnterThePage(WebKitWebView* view) {
  g_signal_connect(view, "focus", G_CALLBACK(OnFocus), nullptr);
  g_signal_connect(view, "key-press-event", G_CALLBACK(OnViewKeyPress), nullptr);
}

}  // namespace tavern::gtk
