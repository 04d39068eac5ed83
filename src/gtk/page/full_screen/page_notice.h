#pragma once

#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <sigc++/connection.h>

#include <string>

namespace tavern::gtk {

// A short notice laid over the top middle of a page for a few seconds, such
// as the way out of full screen. It takes no input: clicks go to the page.
class PageNotice {
 public:
  // A notice over `overlay`, which holds the page.
  explicit PageNotice(Gtk::Overlay& overlay);
  ~PageNotice();
  PageNotice(const PageNotice&) = delete;
  PageNotice& operator=(const PageNotice&) = delete;

  // Shows `text` for a few seconds, in place of what the notice showed.
  void Show(const std::string& text);
  void Hide();
  bool is_shown() const { return label_.get_visible(); }
  std::string text() const { return label_.get_text(); }

 private:
  Gtk::Label label_;
  sigc::connection hide_later_;
};

}  // namespace tavern::gtk
