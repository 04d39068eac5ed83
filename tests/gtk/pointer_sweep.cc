/*
 * Moves the real pointer over a widget through XTest. The constructor adds a 4 ms GLib timeout
 * whose OnStep callback moves the pointer to a new point inside the widget, and the destructor
 * removes that source.
 */
#include "gtk/pointer_sweep.h"

#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

#include <algorithm>

#include "gtk/screen_point.h"

namespace tavern::testing {

PointerSweep::PointerSweep(GtkWidget* widget)
    : widget_(widget), source_(g_timeout_add(4, &PointerSweep::OnStep, this)) {}

PointerSweep::~PointerSweep() { g_source_remove(source_); }

gboolean PointerSweep::OnStep(gpointer data) {
  auto* sweep = static_cast<PointerSweep*>(data);
  // While the widget is unmapped the source stays alive but does nothing, and the step count is
  // not advanced.
  if (!gtk_widget_get_mapped(sweep->widget_)) return G_SOURCE_CONTINUE;
  GtkAllocation box;
  gtk_widget_get_allocation(sweep->widget_, &box);
  // Steps of prime sizes cross the whole widget without a pattern.
  const int step = ++sweep->step_;
  // Each point stays at least 5 pixels inside the widget's edges. With a width of 110 and step 3,
  // x = 5 + 111 % 100 = 16. The max(1, …) keeps the modulus positive for widgets 10 pixels wide or
  // less, which pins the point at 5.
  const GdkPoint at = ScreenPoint(sweep->widget_, 5 + (step * 37) % std::max(1, box.width - 10),
                                  5 + (step * 53) % std::max(1, box.height - 10));
  Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
  XTestFakeMotionEvent(display, -1, at.x, at.y, CurrentTime);
  XFlush(display);
  return G_SOURCE_CONTINUE;
}

}  // namespace tavern::testing
