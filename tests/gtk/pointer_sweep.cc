#include "gtk/pointer_sweep.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include <algorithm>

namespace tavern::testing {

PointerSweep::PointerSweep(GtkWidget* widget)
    : widget_(widget), source_(g_timeout_add(4, &PointerSweep::OnStep, this)) {}

PointerSweep::~PointerSweep() { g_source_remove(source_); }

gboolean PointerSweep::OnStep(gpointer data) {
  auto* sweep = static_cast<PointerSweep*>(data);
  if (!gtk_widget_get_mapped(sweep->widget_)) return G_SOURCE_CONTINUE;
  // Through the toplevel: a widget with a window of its own has its
  // allocation in its parent's window, not in its own.
  GtkWidget* toplevel = gtk_widget_get_toplevel(sweep->widget_);
  GdkWindow* window = gtk_widget_get_window(toplevel);
  if (window == nullptr) return G_SOURCE_CONTINUE;
  GtkAllocation box;
  gtk_widget_get_allocation(sweep->widget_, &box);
  int x = 0, y = 0;
  gtk_widget_translate_coordinates(sweep->widget_, toplevel, 0, 0, &x, &y);
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(window, &origin_x, &origin_y);
  // Steps of prime sizes cross the whole widget without a pattern.
  const int step = ++sweep->step_;
  x += origin_x + 5 + (step * 37) % std::max(1, box.width - 10);
  y += origin_y + 5 + (step * 53) % std::max(1, box.height - 10);
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XFlush(display);
  return G_SOURCE_CONTINUE;
}

}  // namespace tavern::testing
