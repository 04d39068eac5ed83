#pragma once

#include <gtkmm/label.h>
#include <sigc++/connection.h>

#include <string>

#include "gtk/page/view/page_layers.h"

namespace tavern::gtk {

// A short notice laid over the top middle of a page for a few seconds, such
// as the way out of full screen. It takes no input: clicks go to the page.
class PageNotice {
 public:
  // A notice laid on `layers`, over the page they hold.
  explicit PageNotice(PageLayers& layers);
  ~PageNotice();
  PageNotice(const PageNotice&) = delete;
  PageNotice& operator=(const PageNotice&) = delete;

  // Shows `text` for a few seconds, in place of what the notice showed.
  void Show(const std::string& text);
  void Hide();
  bool is_shown() const { return label_.get_visible(); }
  std::string text() const { return label_.get_text(); }

 private:
  PageLayers& layers_;
  Gtk::Label label_;
  sigc::connection hide_later_;
};

}  // namespace tavern::gtk
