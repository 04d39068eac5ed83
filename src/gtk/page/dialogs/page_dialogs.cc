/*
 * Queues a page's script dialogs and shows them one at a time as a PageDialogBox in the view's
 * dialog layer. OnScriptDialog refs each dialog and queues it, with DialogRepeats deciding whether
 * to offer the stop. ShowNext builds a box for the front of the queue when none is up and the view
 * is mapped. OnAnswer writes the answer into the engine's dialog, closes it, then shows the next
 * one or reports that the wait is over. Holding a ref and returning TRUE keeps the script waiting
 * until webkit_script_dialog_close.
 */
#include "gtk/page/dialogs/page_dialogs.h"

#include <glibmm/main.h>
#include <gtkmm/window.h>

#include <string>
#include <utility>

#include "gtk/page/dialogs/dialog_texts.h"
#include "gtk/page/view/silence.h"

namespace tavern::gtk {
namespace {

// A before-unload dialog never reaches this, because OnScriptDialog lets it go; every other type
// not listed is shown as an alert.
PageDialogBox::Kind KindOf(WebKitScriptDialog* dialog) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      return PageDialogBox::Kind::kConfirm;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      return PageDialogBox::Kind::kPrompt;
    default:
      return PageDialogBox::Kind::kAlert;
  }
}

// The engine's getters may return null, and std::string cannot be built from null.
std::string Text(const char* text) { return text != nullptr ? text : ""; }

// Whether the focus of the window is on `widget` or inside it.
bool HasFocusIn(Gtk::Widget& widget) {
  auto* window = dynamic_cast<Gtk::Window*>(widget.get_toplevel());
  const Gtk::Widget* focus = window != nullptr ? window->get_focus() : nullptr;
  // is_ancestor covers focus on a control inside the shade, such as the entry or 确定.
  return focus != nullptr && (focus == &widget || focus->is_ancestor(widget));
}

}  // namespace

PageDialogs::PageDialogs(WebKitWebView* view, PageLayers& layers) : view_(view), layers_(layers) {
  g_signal_connect(view_, "script-dialog", G_CALLBACK(OnScriptDialog), this);
  g_signal_connect(view_, "map", G_CALLBACK(OnMapped), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
}

PageDialogs::~PageDialogs() {
  *alive_ = false;
  // Signals are disconnected and the listener dropped before CancelAll, so nothing calls back into
  // a half-destroyed object.
  g_signal_handlers_disconnect_by_data(view_, this);
  waiting_changed_ = nullptr;
  CancelAll();
}

void PageDialogs::CancelAll() {
  if (asked_.empty()) return;
  TakeDownBox();
  // std::exchange empties the queue before the loop, so asked_ is already empty while each dialog
  // is answered and closed.
  for (const Asked& asked : std::exchange(asked_, {})) {
    AnswerUnseen(asked.dialog);
    webkit_script_dialog_close(asked.dialog);
    webkit_script_dialog_unref(asked.dialog);
  }
  // Reached only when something was waiting, so waiting_changed_ hears false once per wait.
  NoLongerWaiting();
}

void PageDialogs::ShowNext() {
  // Nothing is shown while a box is up or the view is unmapped; OnMapped calls this again when the
  // view is shown.
  if (box_ || asked_.empty() || !gtk_widget_get_mapped(GTK_WIDGET(view_))) return;
  WebKitScriptDialog* dialog = asked_.front().dialog;
  PageDialogBox::Question question;
  question.kind = KindOf(dialog);
  question.caption = DialogCaption(Text(webkit_web_view_get_uri(view_)));
  question.text = DialogText(Text(webkit_script_dialog_get_message(dialog)));
  if (question.kind == PageDialogBox::Kind::kPrompt) {
    question.default_text = Text(webkit_script_dialog_prompt_get_default_text(dialog));
  }
  question.offer_stop = asked_.front().offer_stop;
  // The callback captures this, and the box calls it at most once.
  box_ = std::make_unique<PageDialogBox>(
      question, [this](const PageDialogBox::Answer& answer) { OnAnswer(answer); });
  layers_.Add(box_->widget(), PageLayers::Level::kDialog);
  // The page under the dialog takes neither the focus nor input.
  gtk_widget_set_sensitive(GTK_WIDGET(view_), FALSE);
  box_->Focus();
}

void PageDialogs::OnAnswer(const PageDialogBox::Answer& answer) {
  if (asked_.empty()) return;
  // Copied before pop_front, which would invalidate a reference.
  const Asked asked = asked_.front();
  asked_.pop_front();
  switch (webkit_script_dialog_get_dialog_type(asked.dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(asked.dialog, answer.ok ? TRUE : FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      if (answer.ok) webkit_script_dialog_prompt_set_text(asked.dialog, answer.text.c_str());
      break;
    default:
      break;
  }
  webkit_script_dialog_close(asked.dialog);
  webkit_script_dialog_unref(asked.dialog);
  // Answered records the answer time that decides whether the next Asked continues the run; both
  // use microseconds.
  repeats_.Answered(g_get_monotonic_time());
  // Checked before TakeDownBox removes the box from the layer, while focus can still be found
  // inside it.
  const bool had_focus = box_ && HasFocusIn(box_->widget());
  TakeDownBox();
  if (answer.stop_dialogs) {
    stopped_ = true;
    // Choosing the stop answers every dialog still queued, unseen; stopped_ goes on answering new
    // ones until the next commit.
    for (const Asked& waiting : std::exchange(asked_, {})) {
      AnswerUnseen(waiting.dialog);
      webkit_script_dialog_close(waiting.dialog);
      webkit_script_dialog_unref(waiting.dialog);
    }
  }
  // Showing the next dialog does not report the end of the wait, because the page is still
  // waiting.
  if (!asked_.empty()) return ShowNext();
  NoLongerWaiting();
  // Focus returns to the page only when it was in the dialog, so focus the member moved elsewhere
  // stays there.
  if (had_focus) gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void PageDialogs::TakeDownBox() {
  if (!box_) return;
  layers_.Remove(box_->widget());
  // Not inside the box's own signal: it goes once idle.
  Glib::signal_idle().connect_once([box = box_.release()] { delete box; });
  gtk_widget_set_sensitive(GTK_WIDGET(view_), TRUE);
}

void PageDialogs::NoLongerWaiting() {
  if (waiting_changed_) waiting_changed_(false);
}

gboolean PageDialogs::OnScriptDialog(WebKitWebView* /*view*/, WebKitScriptDialog* dialog,
                                     gpointer data) {
  auto* self = static_cast<PageDialogs*>(data);
  // A stopped page or a before-unload dialog is answered at once and never queued; TRUE tells the
  // engine the dialog is handled.
  if (self->stopped_ ||
      webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
    AnswerUnseen(dialog);
    return TRUE;
  }
  const bool offer_stop = self->repeats_.Asked(g_get_monotonic_time());
  // The ref keeps the dialog alive past this signal; OnAnswer or CancelAll releases it.
  self->asked_.push_back({webkit_script_dialog_ref(dialog), offer_stop});
  // Only the first queued dialog reports the start of a wait.
  if (self->asked_.size() == 1 && self->waiting_changed_) self->waiting_changed_(true);
  // While a box is already up this does nothing, and the new dialog waits in the queue.
  self->ShowNext();
  return TRUE;
}

void PageDialogs::OnMapped(GtkWidget* /*view*/, gpointer data) {
  auto* self = static_cast<PageDialogs*>(data);
  // With no box up, the newly shown view gets the front of the queue, if there is one.
  if (!self->box_) return self->ShowNext();
  // Once the tab has changed, and the window has moved its focus.
  Glib::signal_idle().connect_once([self, alive = self->alive_] {
    if (*alive && self->box_) self->box_->Focus();
  });
}

void PageDialogs::OnLoadChanged(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer data) {
  // Only a committed load means a new document; loads that start and fail leave the stop and the
  // run as they were.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* self = static_cast<PageDialogs*>(data);
  self->stopped_ = false;
  self->repeats_.Reset();
}

void PageDialogs::OnWebProcessTerminated(WebKitWebView* /*view*/,
                                         WebKitWebProcessTerminationReason /*reason*/,
                                         gpointer data) {
  // Nothing is left to answer.
  static_cast<PageDialogs*>(data)->CancelAll();
}

}  // namespace tavern::gtk
