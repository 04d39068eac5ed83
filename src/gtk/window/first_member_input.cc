#include "gtk/window/first_member_input.h"

#include <gtk/gtk.h>

#include <utility>

namespace tavern::gtk {
namespace {

struct Listening {
  std::function<void()> heard;
  guint key_signal = 0;
  gulong key_hook = 0;
  guint button_signal = 0;
  gulong button_hook = 0;
};

Listening& Current() {
  static Listening listening;
  return listening;
}

void StopListening() {
  Listening& now = Current();
  if (now.key_hook != 0) g_signal_remove_emission_hook(now.key_signal, now.key_hook);
  if (now.button_hook != 0) g_signal_remove_emission_hook(now.button_signal, now.button_hook);
  now.key_hook = 0;
  now.button_hook = 0;
}

// Both hooks stay until the first of them is heard; each returns false to
// be removed by GLib, so the other is removed here.
gboolean OnInput(GSignalInvocationHint* /*hint*/, guint /*count*/, const GValue* /*values*/,
                 gpointer which) {
  Listening& now = Current();
  const bool key = GPOINTER_TO_INT(which) != 0;
  (key ? now.key_hook : now.button_hook) = 0;
  StopListening();
  if (auto heard = std::exchange(now.heard, nullptr)) heard();
  return FALSE;
}

}  // namespace

void HearFirstMemberInput(std::function<void()> heard) {
  StopListening();
  Listening& now = Current();
  now.heard = std::move(heard);
  if (!now.heard) return;
  // The signals are known once the widget class is.
  g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
  now.key_signal = g_signal_lookup("key-press-event", GTK_TYPE_WIDGET);
  now.button_signal = g_signal_lookup("button-press-event", GTK_TYPE_WIDGET);
  now.key_hook =
      g_signal_add_emission_hook(now.key_signal, 0, OnInput, GINT_TO_POINTER(1), nullptr);
  now.button_hook =
      g_signal_add_emission_hook(now.button_signal, 0, OnInput, GINT_TO_POINTER(0), nullptr);
}

}  // namespace tavern::gtk
