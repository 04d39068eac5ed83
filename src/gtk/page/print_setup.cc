/*
 * Holds a page's page setup and print settings, with one reference to each, which the destructor
 * releases. Setters ignore null and replace the held object. print_settings makes an empty one on
 * first use, so it never returns null.
 */
#include "gtk/web_page_print_setup.h"

namespace tavern::gtk {

PrintSetup::~PrintSetup() {
  g_clear_object(&page_setup_);
  g_clear_object(&print_settings_);
}

// The new object is referenced before the old one is released, so setting the object already held
// does not free it.
void PrintSetup::set_page_setup(GtkPageSetup* page_setup) {
  if (page_setup == nullptr) return;
  g_object_ref(page_setup);
  g_clear_object(&page_setup_);
  page_setup_ = page_setup;
}

GtkPrintSettings* PrintSetup::print_settings() {
  // Made lazily, so callers always get settings. This object owns the reference.
  if (print_settings_ == nullptr) print_settings_ = gtk_print_settings_new();
  return print_settings_;
}

void PrintSetup::set_print_settings(GtkPrintSettings* settings) {
  if (settings == nullptr) return;
  g_object_ref(settings);
  g_clear_object(&print_settings_);
  print_settings_ = settings;
}

}  // namespace tavern::gtk
