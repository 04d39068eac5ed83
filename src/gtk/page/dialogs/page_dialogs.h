#pragma once

#include <webkit2/webkit2.h>

#include <deque>
#include <functional>
#include <memory>

#include "gtk/page/dialogs/dialog_repeats.h"
#include "gtk/page/dialogs/page_dialog_box.h"
#include "gtk/page/view/page_layers.h"

namespace tavern::gtk {

// A page's own questions (alert, confirm, prompt) put to the member in a
// layer over the page: the page's script waits for the answer, the rest of
// the program does not. The layer hides and shows with the page; a question
// asked while the page is hidden waits until it is shown. Once the member
// has stopped the page's dialogs, the page's further ones are answered
// unseen (OK, cancel) until it has a new document. A page about to be left
// (beforeunload) is always let go.
class PageDialogs {
 public:
  // The questions of `view`, shown on `layers`, which hold it.
  PageDialogs(WebKitWebView* view, PageLayers& layers);
  // Answers what is on screen or waiting as 取消 would.
  ~PageDialogs();
  PageDialogs(const PageDialogs&) = delete;
  PageDialogs& operator=(const PageDialogs&) = delete;

  // `changed` hears true when the page starts to wait for the member, false
  // when it no longer does.
  void set_waiting_changed(std::function<void(bool waiting)> changed) {
    waiting_changed_ = std::move(changed);
  }
  // Answers the dialog on screen and those waiting as 取消 would, as when
  // the member leaves the page.
  void CancelAll();
  // The dialog on screen; null when none is.
  PageDialogBox* shown() { return box_.get(); }
  // How many of the page's questions are waiting for an answer, the one on
  // screen included.
  std::size_t asked() const { return asked_.size(); }

 private:
  struct Asked {
    WebKitScriptDialog* dialog;
    bool offer_stop;
  };

  void ShowNext();
  void OnAnswer(const PageDialogBox::Answer& answer);
  // Closes the dialog on screen, if any: its box goes once idle.
  void TakeDownBox();
  void NoLongerWaiting();

  static gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer data);
  static void OnMapped(GtkWidget* view, gpointer data);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                     gpointer data);

  WebKitWebView* const view_;
  PageLayers& layers_;
  std::function<void(bool waiting)> waiting_changed_;
  // In the order asked; the first is on screen when box_ is.
  std::deque<Asked> asked_;
  std::unique_ptr<PageDialogBox> box_;
  DialogRepeats repeats_;
  bool stopped_ = false;
  const std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavern::gtk
