#pragma once

#include <glib.h>
#include <gtk/gtk.h>

#include <string>

namespace tavern::gtk {

// Whether a load failed only because the engine shows no address of its
// scheme (mailto:, magnet:, tel:...).
bool IsSchemeTheEngineCannotShow(const GError* error);

// Hands `address` to the program the desktop opens its scheme with; false
// when the desktop has none. `widget` tells on which screen it starts.
bool HandToDesktop(const std::string& address, GtkWidget* widget);

// What the user is told when no program opens `address`.
std::string NoProgramForAddress(const std::string& address);

}  // namespace tavern::gtk
