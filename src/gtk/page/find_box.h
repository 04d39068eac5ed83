#pragma once

#include <gtkmm/box.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <webkit2/webkit2.h>

#include <deque>
#include <memory>
#include <string>

#include "gtk/page/view/page_layers.h"

namespace tavern::gtk {

// A page's find box: a small box over the page's top right corner that
// finds the text typed into it with the engine's find, case-insensitive,
// every match marked. Enter goes to the next match, Shift+Enter to the
// previous one, Esc closes the box. The box stays with its page: hidden
// with it, shown again with its text.
class FindBox {
 public:
  // A box laid over `view` on `layers`, which hold it.
  FindBox(WebKitWebView* view, PageLayers& layers);
  // Takes the box off the page again.
  ~FindBox();
  FindBox(const FindBox&) = delete;
  FindBox& operator=(const FindBox&) = delete;

  // Shows the box, marks the matches of its text again and puts the focus
  // into it with its text selected.
  void Open();
  // Hides the box, unmarks the matches and gives the focus to the page.
  void Close();
  bool is_open() const { return row_.get_visible(); }

  Gtk::Entry& entry() { return entry_; }
  // Which match is selected of how many ("3/17"), "无匹配" when there is none,
  // empty while the box holds no text.
  std::string count_text() const { return count_.get_text(); }

 private:
  enum class Step { kFirst, kNext, kPrevious };

  void on_entry_changed();
  bool on_entry_key_press(GdkEventKey* event);
  void Search();
  void Go(Step step);
  void ShowCount();

  static void OnFoundText(WebKitFindController* finder, guint count, gpointer data);
  static void OnFailedToFindText(WebKitFindController* finder, gpointer data);
  static void OnCountedMatches(WebKitFindController* finder, guint count, gpointer data);
  static void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                     gpointer data);

  WebKitWebView* const view_;
  WebKitFindController* const finder_;
  PageLayers& layers_;
  Gtk::Box row_;
  Gtk::Entry entry_;
  Gtk::Label count_;
  // What was asked of the engine and not yet answered, in order: it answers
  // each find and each count once. Answers to an older text are dropped.
  struct Asked {
    Step step;
    unsigned text_generation;
  };
  std::deque<Asked> finds_;
  std::deque<unsigned> counts_;
  unsigned text_generation_ = 0;
  // The selected match counted from 1 (0: none), and how many there are.
  unsigned index_ = 0;
  unsigned total_ = 0;
  bool counted_ = false;
  bool failed_ = false;
};

}  // namespace tavern::gtk
