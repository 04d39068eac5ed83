#pragma once

#include <gtk/gtk.h>

#include <string>

namespace tavern::gtk {

// Gives `widget` the name (and, when not empty, the description) that a
// screen reader announces; an empty name leaves the widget's own.
void SetAccessibleName(GtkWidget* widget, const std::string& name,
                       const std::string& description = "");
// Gives `widget` the role a screen reader announces.
void SetAccessibleRole(GtkWidget* widget, AtkRole role);
// Makes the accessible of `widget` report the widget's own states (enabled,
// sensitive, visible, showing, focusable, focused) where it is not the
// toolkit's widget accessible, which reports them already: a web view's
// holds the page's tree and by itself reads as disabled.
void ReportWidgetStates(GtkWidget* widget);

}  // namespace tavern::gtk
