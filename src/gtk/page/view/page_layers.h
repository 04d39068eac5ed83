#pragma once

#include <gtkmm/overlay.h>
#include <webkit2/webkit2.h>

#include <utility>
#include <vector>

namespace tavern::gtk {

// A page's view with what is laid over it: one overlay that the page owns,
// on which each feature lays its layer at its level (the find box, a
// site's question, a notice, the page's own questions), in the same order from the bottom up
// whatever order the features are made in. No feature knows another's.
class PageLayers {
 public:
  // The levels from the bottom up.
  enum class Level { kFindBox, kNotifyQuestion, kNotice, kDialog };

  // Layers over `view`, which must have no parent yet.
  explicit PageLayers(WebKitWebView* view);
  // Takes the view out again; the view itself stays the caller's. The
  // layers must be taken off first.
  ~PageLayers();
  PageLayers(const PageLayers&) = delete;
  PageLayers& operator=(const PageLayers&) = delete;

  // The view with its layers: the widget to place.
  GtkWidget* widget() { return GTK_WIDGET(overlay_.gobj()); }
  // Lays `layer` over the page, above the layers of lower levels and the
  // earlier ones of its own; input over it reaches what lies under it when
  // `pass_through`. The layer stays the caller's.
  void Add(Gtk::Widget& layer, Level level, bool pass_through = false);
  // Takes `layer` off the page, if it is on it.
  void Remove(Gtk::Widget& layer);

 private:
  // Before the overlay: gtkmm is made ready with it.
  WebKitWebView* const view_;
  Gtk::Overlay overlay_;
  // From the bottom up.
  std::vector<std::pair<Gtk::Widget*, Level>> layers_;
};

}  // namespace tavern::gtk
