#pragma once

#include <gtk/gtk.h>

namespace tavern::testing {

// A user's hand on the mouse: the pointer sweeps over a widget through the
// X server, a step every 4 ms, while the sweep lives.
class PointerSweep {
 public:
  explicit PointerSweep(GtkWidget* widget);
  ~PointerSweep();
  PointerSweep(const PointerSweep&) = delete;
  PointerSweep& operator=(const PointerSweep&) = delete;

 private:
  static gboolean OnStep(gpointer data);

  GtkWidget* widget_;
  guint source_ = 0;
  int step_ = 0;
};

}  // namespace tavern::testing
