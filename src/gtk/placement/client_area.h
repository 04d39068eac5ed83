#pragma once

#include <gtk/gtk.h>
#include <gtkmm/fixed.h>
#include <sigc++/connection.h>

#include <functional>
#include <map>
#include <vector>

#include "components/component_ref.h"

namespace tavern::gtk {

// A window's client area: places each component's widget exactly at the
// place it is given, whatever the widget would like. Its own
// preferred size is zero, so it never keeps the window from shrinking.
class ClientArea : public Gtk::Fixed {
 public:
  ClientArea();
  ~ClientArea() override;

  // Where a child sits now, in client coordinates; asked at each layout.
  using PlaceOf = std::function<Rect()>;

  // Puts `widget` into the area at the place that `place` gives.
  void Put(GtkWidget* widget, PlaceOf place);
  // Takes `widget` out of the area.
  void Take(GtkWidget* widget);
  // Lays the children out again after a place changed.
  void Relayout();
  // Shows `widget`, one of the children, alone over the whole area, the
  // others out of sight, until ShowAll; sizes are not reported meanwhile.
  void ShowAlone(GtkWidget* widget);
  // Shows the children at their places again, as before ShowAlone.
  void ShowAll();
  // Lists `widget`, the page on screen, first among the children (nullptr:
  // none): the engine hands a gamepad's input to the first page view it
  // finds marked visible, and the pages behind are marked visible too.
  void set_front_page(GtkWidget* widget) { front_page_ = widget; }

  // The size before the first allocation.
  void set_planned_size(int width, int height);
  // The width the children were last laid out in (not while one is shown
  // alone), or the planned one before the first allocation.
  int client_width() const;
  // The height the children were last laid out in, as client_width.
  int client_height() const;

  // Called (from an idle, after the allocation) when the size differs from
  // the one last reported; the size counts as reported from then on.
  void set_resized_handler(std::function<void()> handler);
  // Takes the present size as reported.
  void MarkSizeReported();

 protected:
  void get_preferred_width_vfunc(int& minimum_width, int& natural_width) const override;
  void get_preferred_height_vfunc(int& minimum_height, int& natural_height) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum_width,
                                            int& natural_width) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum_height,
                                            int& natural_height) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_remove(Gtk::Widget* widget) override;
  void forall_vfunc(gboolean include_internals, GtkCallback callback,
                    gpointer callback_data) override;

 private:
  void ReportSizeIfChanged();

  std::map<GtkWidget*, PlaceOf> places_;
  GtkWidget* alone_ = nullptr;
  // The children put out of sight by ShowAlone, to be shown again.
  std::vector<GtkWidget*> hidden_;
  GtkWidget* front_page_ = nullptr;
  bool allocated_ = false;
  Point laid_out_;
  int planned_width_ = 0;
  int planned_height_ = 0;
  Point reported_size_{-1, -1};
  std::function<void()> resized_;
  sigc::connection pending_report_;
};

}  // namespace tavern::gtk
