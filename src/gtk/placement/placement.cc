/*
 * Keeps a component's place, dock, visibility and tag, and applies them to its widget once the
 * widget is attached. The area calls rect() through a lambda holding `this` at every layout, so
 * the destructor detaches first.
 */
#include "gtk/placement/placement.h"

namespace tavern::gtk {

Placement::Placement(ClientArea& area, Rect place, Dock dock, bool visible)
    : area_(area), place_(place), dock_(dock), visible_(visible) {}

Placement::~Placement() { Detach(); }

void Placement::Attach(GtkWidget* widget) {
  widget_ = widget;
  // The lambda captures `this`, so the widget must leave the area before this object goes.
  area_.Put(widget, [this] { return rect(); });
  gtk_widget_set_visible(widget, visible_);
}

void Placement::Detach() {
  if (widget_ == nullptr) return;
  GtkWidget* widget = widget_;
  // Cleared before Take, so a Detach reached again during removal finds nothing to do.
  widget_ = nullptr;
  area_.Take(widget);
}

Rect Placement::rect() const {
  switch (dock_) {
    case Dock::kTop:
      return {0, 0, area_.client_width(), place_.height};
    case Dock::kBottom:
      // For example, with a client height of 600 and a place height of 20, the top is 580 and the
      // width is the area's width.
      return {0, area_.client_height() - place_.height, area_.client_width(), place_.height};
    case Dock::kNone:
      break;
  }
  return place_;
}

void Placement::set_width(int width) {
  // A docked width follows the area's width, so it cannot be set.
  if (dock_ != Dock::kNone || place_.width == width) return;
  place_.width = width;
  if (widget_ != nullptr) area_.Relayout();
}

void Placement::set_height(int height) {
  if (place_.height == height) return;
  place_.height = height;
  if (widget_ != nullptr) area_.Relayout();
}

void Placement::set_visible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  if (widget_ != nullptr) gtk_widget_set_visible(widget_, visible);
  // Runs even when no widget is attached.
  if (visibility_observer_) visibility_observer_();
}

void Placement::set_visibility_observer(std::function<void()> observer) {
  visibility_observer_ = std::move(observer);
}

}  // namespace tavern::gtk
