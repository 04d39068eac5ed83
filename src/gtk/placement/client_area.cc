/*
 * Lays out each child at the rect its PlaceOf callback gives, asked anew on every allocation,
 * while reporting a preferred size of zero. ShowAlone hides the other children through
 * child-visibility and gives one child the whole allocation. `hidden_` records only the children
 * it hid, so ShowAll restores just those. After an allocation whose size differs from the last
 * reported one, a single high-priority idle calls the resized handler. forall lists the front page
 * first.
 */
#include "gtk/placement/client_area.h"

#include <glibmm/main.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace tavern::gtk {

ClientArea::ClientArea() { set_name("tavern-client-area"); }

// Disconnects the pending idle, so it can never run after this object is gone.
ClientArea::~ClientArea() { pending_report_.disconnect(); }

void ClientArea::Put(GtkWidget* widget, PlaceOf place) {
  // The place is read before the callback is moved into the map. It gives only the starting
  // position; the size is set in on_size_allocate.
  const Rect now = place();
  places_[widget] = std::move(place);
  gtk_fixed_put(gobj(), widget, now.left, now.top);
  // A widget added while another is shown alone is hidden as well, and ShowAll shows it again.
  if (alone_ != nullptr) {
    gtk_widget_set_child_visible(widget, false);
    hidden_.push_back(widget);
  }
}

void ClientArea::Take(GtkWidget* widget) {
  // Only children added through Put are removed; on_remove clears their entries.
  if (places_.count(widget) == 0) return;
  gtk_container_remove(GTK_CONTAINER(gobj()), widget);
}

void ClientArea::Relayout() { queue_resize(); }

void ClientArea::ShowAlone(GtkWidget* widget) {
  // Restoring first means switching from one alone child to another leaves none hidden by mistake.
  // For a non-child, the area simply returns to normal.
  ShowAll();
  if (places_.count(widget) == 0) return;
  alone_ = widget;
  for (const auto& [child, place] : places_) {
    // Children already hidden by someone else are skipped, so ShowAll will not show them.
    if (child == widget || !gtk_widget_get_child_visible(child)) continue;
    gtk_widget_set_child_visible(child, false);
    hidden_.push_back(child);
  }
  queue_resize();
}

void ClientArea::ShowAll() {
  if (alone_ == nullptr) return;
  alone_ = nullptr;
  for (GtkWidget* child : hidden_) {
    if (places_.count(child) != 0) gtk_widget_set_child_visible(child, true);
  }
  hidden_.clear();
  queue_resize();
}

void ClientArea::set_planned_size(int width, int height) {
  planned_width_ = width;
  planned_height_ = height;
}

// `allocated_` and `laid_out_` change only in normal layout, so while a child is alone this
// returns the last normal size.
int ClientArea::client_width() const { return allocated_ ? laid_out_.x : planned_width_; }

int ClientArea::client_height() const { return allocated_ ? laid_out_.y : planned_height_; }

void ClientArea::set_resized_handler(std::function<void()> handler) {
  resized_ = std::move(handler);
}

void ClientArea::MarkSizeReported() { reported_size_ = {client_width(), client_height()}; }

void ClientArea::get_preferred_width_vfunc(int& minimum_width, int& natural_width) const {
  minimum_width = natural_width = 0;
}

void ClientArea::get_preferred_height_vfunc(int& minimum_height, int& natural_height) const {
  minimum_height = natural_height = 0;
}

void ClientArea::get_preferred_width_for_height_vfunc(int /*height*/, int& minimum_width,
                                                      int& natural_width) const {
  minimum_width = natural_width = 0;
}

void ClientArea::get_preferred_height_for_width_vfunc(int /*width*/, int& minimum_height,
                                                      int& natural_height) const {
  minimum_height = natural_height = 0;
}

void ClientArea::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  // In alone mode, the size is neither recorded nor reported.
  if (alone_ != nullptr) {
    GtkRequisition ignored;
    gtk_widget_get_preferred_size(alone_, &ignored, nullptr);
    GtkAllocation whole = *allocation.gobj();
    gtk_widget_size_allocate(alone_, &whole);
    return;
  }
  allocated_ = true;
  laid_out_ = {allocation.get_width(), allocation.get_height()};
  for (const auto& [widget, place_of] : places_) {
    if (!gtk_widget_get_visible(widget)) continue;
    // GTK wants every child measured before it is given a size.
    GtkRequisition ignored;
    gtk_widget_get_preferred_size(widget, &ignored, nullptr);
    const Rect place = place_of();
    GtkAllocation child{allocation.get_x() + place.left, allocation.get_y() + place.top,
                        std::max(1, place.width), std::max(1, place.height)};
    gtk_widget_size_allocate(widget, &child);
  }
  // At most one idle is pending at a time. It reads the size when it runs, so several allocations
  // before it produce one report of the latest size.
  if (Point{client_width(), client_height()} != reported_size_ && !pending_report_.connected()) {
    // Handlers may change places or run nested loops: not inside an allocation.
    pending_report_ = Glib::signal_idle().connect(
        [this] {
          ReportSizeIfChanged();
          // Returning false removes the idle, which leaves `pending_report_` disconnected so a
          // later allocation can schedule another.
          return false;
        },
        Glib::PRIORITY_HIGH_IDLE);
  }
}

void ClientArea::on_remove(Gtk::Widget* widget) {
  places_.erase(widget->gobj());
  std::erase(hidden_, widget->gobj());
  // Removing the alone child shows the others again.
  if (alone_ == widget->gobj()) ShowAll();
  if (front_page_ == widget->gobj()) front_page_ = nullptr;
  Gtk::Fixed::on_remove(widget);
}

void ClientArea::forall_vfunc(gboolean include_internals, GtkCallback callback,
                              gpointer callback_data) {
  std::vector<GtkWidget*> children;
  Gtk::Fixed::forall_vfunc(
      include_internals,
      [](GtkWidget* child, gpointer list) {
        static_cast<std::vector<GtkWidget*>*>(list)->push_back(child);
      },
      &children);
  // Stable, so every other child keeps its order behind the front page.
  std::stable_partition(children.begin(), children.end(),
                        [this](GtkWidget* child) { return child == front_page_; });
  // The callback may take children out (or destroy them) as it goes.
  for (GtkWidget* child : children) g_object_ref(child);
  for (GtkWidget* child : children) {
    // The references keep the pointers valid, and the parent check skips children the callback
    // already removed.
    if (gtk_widget_get_parent(child) == GTK_WIDGET(gobj())) callback(child, callback_data);
  }
  for (GtkWidget* child : children) g_object_unref(child);
}

void ClientArea::ReportSizeIfChanged() {
  const Point size{client_width(), client_height()};
  if (size == reported_size_) return;
  // Recorded before the handler runs, so a relayout the handler causes does not report the same
  // size again.
  reported_size_ = size;
  if (resized_) resized_();
}

}  // namespace tavern::gtk
