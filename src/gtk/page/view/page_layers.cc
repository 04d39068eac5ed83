#include "gtk/page/view/page_layers.h"

#include <gtkmm/main.h>

#include <algorithm>

namespace tavern::gtk {

namespace {

// Pages are also made where nothing has set gtkmm up: before the overlay.
WebKitWebView* WithGtkmmReady(WebKitWebView* view) {
  Gtk::Main::init_gtkmm_internals();
  return view;
}

}  // namespace

PageLayers::PageLayers(WebKitWebView* view) : view_(WithGtkmmReady(view)) {
  gtk_container_add(GTK_CONTAINER(overlay_.gobj()), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));
  overlay_.show();
}

PageLayers::~PageLayers() {
  for (const auto& [layer, level] : std::vector(layers_)) Remove(*layer);
  gtk_container_remove(GTK_CONTAINER(overlay_.gobj()), GTK_WIDGET(view_));
}

void PageLayers::Add(Gtk::Widget& layer, Level level, bool pass_through) {
  const auto above = std::find_if(layers_.begin(), layers_.end(),
                                  [level](const auto& each) { return each.second > level; });
  const int position = static_cast<int>(above - layers_.begin());
  layers_.insert(above, {&layer, level});
  overlay_.add_overlay(layer);
  overlay_.reorder_overlay(layer, position);
  overlay_.set_overlay_pass_through(layer, pass_through);
}

void PageLayers::Remove(Gtk::Widget& layer) {
  const auto found = std::find_if(layers_.begin(), layers_.end(),
                                  [&layer](const auto& each) { return each.first == &layer; });
  if (found == layers_.end()) return;
  layers_.erase(found);
  gtk_container_remove(GTK_CONTAINER(overlay_.gobj()), layer.gobj());
}

}  // namespace tavern::gtk
