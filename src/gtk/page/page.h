#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "components/web_view.h"
#include "components/window_events.h"

namespace tavern::gtk {

// The engine side of one page: a widget with the behaviour the program's
// web views promise (tavern::WebPage). It knows nothing of places, sizes or
// the window it is in; the window platform owns the widget's place, and maps
// it only while the page is the front page.
class Page : public WebPage {
 public:
  // The page's events, as WindowEvents names them. Each may be empty. None
  // is called after the page's destructor has started.
  struct Events {
    std::function<HandlerResult(const std::string& address)> before_navigate;
    std::function<void(int percent)> progress_change;
    // A document the history may keep (no error page, nothing a form sent)
    // committed at `address`.
    std::function<void(const std::string& address)> load_committed;
    std::function<void(const std::string& address)> document_complete;
    std::function<void(const std::string& text)> status_text_change;
    std::function<void(const std::string& title)> title_change;
    std::function<void(int command, bool enabled)> command_state_change;
    std::function<HandlerResult(const std::string& address)> new_window;
    // What SessionState gives changed other than by a load or the history.
    std::function<void()> session_state_change;
    std::function<HandlerResult(const std::string& address)> notify_request;
    std::function<void(bool allowed)> notify_answer;
    std::function<void()> notification_clicked;
    std::function<void()> notify_answer_taken_back;
  };

  // Starts loading `address`, an address the engine can load as it stands
  // (NavigableAddress gives one from what a user typed).
  virtual void Load(const std::string& address) = 0;

  // The page's widget; the page owns it (the platform only parents it).
  virtual GtkWidget* widget() = 0;
  // What the platform places and maps: the page's widget with whatever the
  // page lays over it; the page owns it.
  virtual GtkWidget* placed_widget() { return widget(); }

  // Called with true when the page shows one of its elements over the whole
  // screen, with false when it leaves that by itself. A page that can do
  // neither never calls it.
  virtual void set_full_screen_handler(std::function<void(bool full_screen)> /*handler*/) {}
  // Takes the page out of full screen and gives back the pointer it holds,
  // as Esc does, after the window left full screen first.
  virtual void LeaveFullScreen() {}
  // Whether the page must not sleep now: it plays sound, holds the screen,
  // or has a question of its own waiting.
  virtual bool MustStayAwake() const { return false; }
  // Reads where the page is scrolled to and calls `done` with it ((0, 0)
  // when it cannot be read), unless the page is gone first.
  virtual void ReadScroll(std::function<void(int x, int y)> done) { done(0, 0); }
  // Scrolls the page to (x, y) once its next load has finished.
  virtual void ScrollWhenLoaded(int /*x*/, int /*y*/) {}
  // The site's question to notify over the page, and the answer to its
  // waiting requests (WebView::AskToNotify, AnswerToNotify).
  virtual void AskToNotify(const std::string& /*question*/) {}
  virtual void AnswerToNotify(bool /*allowed*/) {}
};

// Makes a page with text size `font_size` (0 to 4) raising `events` and
// starts loading `address` there, an address as the user typed it (see
// NavigableAddress); its engine process is chosen by the address's site.
// With a `saved_state` (what a page's SessionState gave), the page takes
// that state, its history with it, and loads its current entry instead;
// a state it cannot take loads `address`. nullptr when no page can be
// made. No event is raised inside the call.
using PageFactory = std::function<std::unique_ptr<Page>(
    int font_size, Page::Events events, std::string_view address, std::string_view saved_state)>;

}  // namespace tavern::gtk
