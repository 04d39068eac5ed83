#include "gtk/components/accessible.h"

#include <gtk/gtk-a11y.h>

namespace tavern::gtk {
namespace {

using RefStateSet = AtkStateSet* (*)(AtkObject*);
using Embed = void (*)(AtkSocket*, const gchar*);

// The widget an accessible reports the states of, on the accessible; its
// pointer empties itself when the widget goes.
constexpr char kWidgetKey[] = "tavern-state-widget";

GQuark OriginalStatesQuark() { return g_quark_from_static_string("tavern-original-states"); }

// The class's ref_state_set before ours took its place.
RefStateSet OriginalStates(AtkObject* accessible) {
  for (GType type = G_OBJECT_TYPE(accessible); type != 0; type = g_type_parent(type)) {
    if (gpointer found = g_type_get_qdata(type, OriginalStatesQuark())) {
      return reinterpret_cast<RefStateSet>(found);
    }
  }
  return nullptr;
}

AtkStateSet* StatesWithTheWidgets(AtkObject* accessible) {
  const RefStateSet original = OriginalStates(accessible);
  AtkStateSet* states = original != nullptr ? original(accessible) : nullptr;
  if (states == nullptr) states = atk_state_set_new();
  auto* widget = static_cast<GtkWidget**>(g_object_get_data(G_OBJECT(accessible), kWidgetKey));
  if (widget == nullptr || *widget == nullptr ||
      atk_state_set_contains_state(states, ATK_STATE_DEFUNCT)) {
    return states;
  }
  if (gtk_widget_is_sensitive(*widget)) {
    atk_state_set_add_state(states, ATK_STATE_SENSITIVE);
    atk_state_set_add_state(states, ATK_STATE_ENABLED);
  }
  if (gtk_widget_get_can_focus(*widget)) atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
  if (gtk_widget_has_focus(*widget)) atk_state_set_add_state(states, ATK_STATE_FOCUSED);
  if (gtk_widget_get_visible(*widget)) {
    atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    if (gtk_widget_get_mapped(*widget)) atk_state_set_add_state(states, ATK_STATE_SHOWING);
  }
  return states;
}

// Puts StatesWithTheWidgets in the place of the class's ref_state_set,
// keeping the one it had to start from.
void InstallStates(AtkObject* accessible) {
  auto* klass = ATK_OBJECT_GET_CLASS(accessible);
  if (klass->ref_state_set == StatesWithTheWidgets) return;
  g_type_set_qdata(G_OBJECT_TYPE(accessible), OriginalStatesQuark(),
                   reinterpret_cast<gpointer>(klass->ref_state_set));
  klass->ref_state_set = StatesWithTheWidgets;
}

Embed& BridgeEmbed() {
  static Embed embed = nullptr;
  return embed;
}

// The accessibility bridge gives each socket's class, whenever a socket
// takes in another process's tree, its own ref_state_set, which reads
// that tree's root (and, with a 1 ms limit, mostly reads nothing): ours
// goes back over it each time.
void EmbedKeepingStates(AtkSocket* socket, const gchar* plug_id) {
  if (BridgeEmbed() != nullptr) BridgeEmbed()(socket, plug_id);
  InstallStates(ATK_OBJECT(socket));
}

// Screen readers keep the states they were told: each change is told.
void TellShown(GtkWidget* widget, gpointer /*data*/) {
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  atk_object_notify_state_change(accessible, ATK_STATE_VISIBLE, gtk_widget_get_visible(widget));
  atk_object_notify_state_change(accessible, ATK_STATE_SHOWING,
                                 gtk_widget_get_visible(widget) && gtk_widget_get_mapped(widget));
}

void TellSensitive(GtkWidget* widget, GtkStateFlags /*before*/, gpointer /*data*/) {
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  const gboolean sensitive = gtk_widget_is_sensitive(widget);
  atk_object_notify_state_change(accessible, ATK_STATE_SENSITIVE, sensitive);
  atk_object_notify_state_change(accessible, ATK_STATE_ENABLED, sensitive);
}

}  // namespace

void SetAccessibleName(GtkWidget* widget, const std::string& name, const std::string& description) {
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  if (accessible == nullptr) return;
  if (!name.empty()) atk_object_set_name(accessible, name.c_str());
  if (!description.empty()) atk_object_set_description(accessible, description.c_str());
}

void SetAccessibleRole(GtkWidget* widget, AtkRole role) {
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  if (accessible != nullptr) atk_object_set_role(accessible, role);
}

void ReportWidgetStates(GtkWidget* widget) {
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  if (accessible == nullptr || GTK_IS_ACCESSIBLE(accessible)) return;
  if (ATK_IS_SOCKET(accessible)) {
    // atk_socket_embed calls the embed of the socket class itself: the
    // bridge's, where there is one.
    auto* sockets = static_cast<AtkSocketClass*>(g_type_class_peek(ATK_TYPE_SOCKET));
    if (sockets->embed != nullptr && sockets->embed != EmbedKeepingStates) {
      BridgeEmbed() = sockets->embed;
      sockets->embed = EmbedKeepingStates;
    }
  }
  InstallStates(accessible);
  auto* held = g_new(GtkWidget*, 1);
  *held = widget;
  g_object_add_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(held));
  g_object_set_data_full(G_OBJECT(accessible), kWidgetKey, held, [](gpointer data) {
    auto* pointer = static_cast<GtkWidget**>(data);
    if (*pointer != nullptr) {
      g_object_remove_weak_pointer(G_OBJECT(*pointer), reinterpret_cast<gpointer*>(pointer));
    }
    g_free(pointer);
  });
  for (const char* signal : {"show", "hide", "map", "unmap"}) {
    g_signal_connect(widget, signal, G_CALLBACK(TellShown), nullptr);
  }
  g_signal_connect(widget, "state-flags-changed", G_CALLBACK(TellSensitive), nullptr);
  atk_object_notify_state_change(accessible, ATK_STATE_FOCUSABLE, gtk_widget_get_can_focus(widget));
  TellSensitive(widget, GTK_STATE_FLAG_NORMAL, nullptr);
  TellShown(widget, nullptr);
}

}  // namespace tavern::gtk
