#include "gtk/page/unresponsive_page.h"

namespace tavern::gtk {

ResponsivenessWatch::ResponsivenessWatch(WebKitWebView* view,
                                         std::function<void(bool responsive)> changed,
                                         std::function<void()> shown_while_hung)
    : view_(view), changed_(std::move(changed)), shown_while_hung_(std::move(shown_while_hung)) {
  g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(OnChanged), this);
  g_signal_connect(view_, "map", G_CALLBACK(OnMapped), this);
}

ResponsivenessWatch::~ResponsivenessWatch() { g_signal_handlers_disconnect_by_data(view_, this); }

bool ResponsivenessWatch::responsive() const {
  return webkit_web_view_get_is_web_process_responsive(view_) == TRUE;
}

void ResponsivenessWatch::OnChanged(GObject* /*view*/, GParamSpec* /*property*/, gpointer data) {
  auto* watch = static_cast<ResponsivenessWatch*>(data);
  if (watch->changed_) watch->changed_(watch->responsive());
}

void ResponsivenessWatch::OnMapped(GtkWidget* /*view*/, gpointer data) {
  auto* watch = static_cast<ResponsivenessWatch*>(data);
  if (!watch->responsive() && watch->shown_while_hung_) watch->shown_while_hung_();
}

}  // namespace tavern::gtk
