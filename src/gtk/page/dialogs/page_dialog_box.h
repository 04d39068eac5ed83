#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>

namespace tavern::gtk {

// One question of a page as the member sees it, laid over the page: a
// shade over the whole page that takes its clicks, and on it a box with
// the caption (naming the page's site), the page's text (plain text,
// wrapped, scrolled beyond a height), for a prompt an entry with the
// page's default text, when offered a check box to stop the page's
// dialogs, and 确定 and, but for an alert, 取消. Enter answers 确定, Esc
// 取消 (an alert's Esc: 确定); Tab moves round the box's controls.
class PageDialogBox {
 public:
  enum class Kind { kAlert, kConfirm, kPrompt };
  struct Answer {
    bool ok = false;
    std::string text;  // a prompt's entry, when ok
    bool stop_dialogs = false;
  };
  // What the box shows; `text` and `default_text` as the page gave them.
  struct Question {
    Kind kind = Kind::kAlert;
    std::string caption;
    std::string text;
    std::string default_text;
    bool offer_stop = false;
  };

  // `answered` hears the member's answer once.
  PageDialogBox(const Question& question, std::function<void(const Answer&)> answered);
  PageDialogBox(const PageDialogBox&) = delete;
  PageDialogBox& operator=(const PageDialogBox&) = delete;

  // The layer to lay over the page.
  Gtk::Widget& widget() { return shade_; }
  // Puts the focus on the prompt's entry, else on 确定.
  void Focus();
  // Answers as 确定 (`ok`) or 取消 would.
  void Give(bool ok);

  Kind kind() const { return kind_; }
  std::string caption() const { return caption_.get_text(); }
  std::string text() const { return text_.get_text(); }
  Gtk::Entry& entry() { return entry_; }
  // Null unless the box offers to stop the page's dialogs.
  Gtk::CheckButton* stop_check() { return offer_stop_ ? &stop_ : nullptr; }
  Gtk::Button& ok_button() { return ok_; }
  // Null for an alert.
  Gtk::Button* cancel_button() { return kind_ != Kind::kAlert ? &cancel_ : nullptr; }

 private:
  bool on_box_key_press(GdkEventKey* event);

  const Kind kind_;
  const bool offer_stop_;
  std::function<void(const Answer&)> answered_;
  Gtk::EventBox shade_;
  Gtk::Box box_;
  Gtk::Label caption_;
  Gtk::ScrolledWindow scroller_;
  Gtk::Label text_;
  Gtk::Entry entry_;
  Gtk::CheckButton stop_;
  Gtk::Box buttons_;
  Gtk::Button ok_;
  Gtk::Button cancel_;
};

// The program's words for the check box that stops a page's dialogs.
inline constexpr const char* kStopDialogsText = "禁止此页面再显示对话框";

}  // namespace tavern::gtk
