#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/label.h>

#include <functional>
#include <string>

#include "gtk/page/view/page_layers.h"

namespace tavern::gtk {

// A site's question to notify, as a bar over the top of its page with
// 允许 and 拒绝. It shows with its page's tab and stops nothing: the page
// and the window go on under and around it.
class NotifyQuestion {
 public:
  // A bar laid on `layers`, hidden; `answered` gets the member's answer.
  NotifyQuestion(PageLayers& layers, std::function<void(bool allowed)> answered);
  ~NotifyQuestion();
  NotifyQuestion(const NotifyQuestion&) = delete;
  NotifyQuestion& operator=(const NotifyQuestion&) = delete;

  // Shows `question` until Hide or an answer.
  void Show(const std::string& question);
  void Hide() { bar_.hide(); }
  bool is_shown() const { return bar_.get_visible(); }
  std::string text() const { return label_.get_text(); }
  Gtk::Button& allow_button() { return allow_; }
  Gtk::Button& deny_button() { return deny_; }

 private:
  void Answer(bool allowed);

  PageLayers& layers_;
  const std::function<void(bool allowed)> answered_;
  Gtk::Box bar_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Label label_;
  Gtk::Button allow_{"允许"};
  Gtk::Button deny_{"拒绝"};
};

}  // namespace tavern::gtk
