/*
 * Drives the engine's find controller for one page from a text field laid over the page. Each
 * change of the text starts a count of matches and a find of the first one; Enter and Shift+Enter
 * step to the next or previous match, and Escape closes the box. Every request is queued with the
 * text generation it was asked under, and each answer from the controller pops the front of its
 * queue, so answers to an older text are dropped. The match's position is counted here from the
 * steps asked and wrapped at the counted total.
 */
#include "gtk/page/find_box.h"

#include <gtkmm/cssprovider.h>

namespace tavern::gtk {
namespace {

// Matches ignore case, and stepping past the last match wraps to the first.
constexpr unsigned kOptions =
    WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;
// Counting stops here; more read as "1000+".
constexpr unsigned kMaxMatches = 1000;
constexpr const char* kNoMatchText = "无匹配";
constexpr const char* kStyle =
    ".tavern-find-box { background-color: #f2f2f2; border: 1px solid #9a9a9a;"
    " border-top-width: 0; padding: 3px 4px; }"
    ".tavern-find-box label { color: #404040; }";
// Room left at the right edge for the page's scroll bar.
constexpr int kRightMargin = 18;
// Widths in characters of the text field and of the count beside it.
constexpr int kEntryChars = 18;
constexpr int kCountChars = 9;

// The page's selection is where the engine starts a find; with none, it
// starts at the top, so the first match is the first of the page. Run in a
// world of its own, out of the page's scripts' reach.
constexpr const char* kClearSelectionScript = "window.getSelection().removeAllRanges()";
constexpr const char* kFindWorld = "tavern-find";

}  // namespace

FindBox::FindBox(WebKitWebView* view, PageLayers& layers)
    : view_(view),
      finder_(webkit_web_view_get_find_controller(view)),
      layers_(layers),
      row_(Gtk::ORIENTATION_HORIZONTAL, 6) {
  auto css = Gtk::CssProvider::create();
  css->load_from_data(kStyle);
  row_.get_style_context()->add_class("tavern-find-box");
  row_.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  count_.get_style_context()->add_provider(css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  row_.set_halign(Gtk::ALIGN_END);
  row_.set_valign(Gtk::ALIGN_START);
  row_.set_margin_end(kRightMargin);
  entry_.set_width_chars(kEntryChars);
  count_.set_width_chars(kCountChars);
  count_.set_xalign(0);
  row_.pack_start(entry_, Gtk::PACK_SHRINK);
  row_.pack_start(count_, Gtk::PACK_SHRINK);
  entry_.show();
  count_.show();
  // A show_all on the layers leaves the box hidden; only Open shows it.
  row_.set_no_show_all(true);
  layers_.Add(row_, PageLayers::Level::kFindBox);
  atk_object_set_name(gtk_widget_get_accessible(GTK_WIDGET(entry_.gobj())), "查找");

  entry_.signal_changed().connect(sigc::mem_fun(*this, &FindBox::on_entry_changed));
  // Connected before the entry's own handler, so Enter and Escape are taken here first.
  entry_.signal_key_press_event().connect(sigc::mem_fun(*this, &FindBox::on_entry_key_press),
                                          /*after=*/false);
  g_signal_connect(finder_, "found-text", G_CALLBACK(OnFoundText), this);
  g_signal_connect(finder_, "failed-to-find-text", G_CALLBACK(OnFailedToFindText), this);
  g_signal_connect(finder_, "counted-matches", G_CALLBACK(OnCountedMatches), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
}

FindBox::~FindBox() {
  g_signal_handlers_disconnect_by_data(finder_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  layers_.Remove(row_);
}

void FindBox::Open() {
  const bool was_open = is_open();
  row_.show();
  entry_.grab_focus();
  // Opening a closed box that still holds text searches again, giving a fresh count and first
  // match; focusing a box already open keeps its current match.
  if (!was_open && !entry_.get_text().empty()) Search();
}

void FindBox::Close() {
  row_.hide();
  // Answers still on their way for the text searched before closing now find a newer generation
  // and are dropped.
  ++text_generation_;
  webkit_find_controller_search_finish(finder_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBox::on_entry_changed() { Search(); }

bool FindBox::on_entry_key_press(GdkEventKey* event) {
  // Only Shift or no modifier steps; Enter with other modifiers is still consumed but does
  // nothing.
  const guint modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  switch (event->keyval) {
    case GDK_KEY_Escape:
      Close();
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      if (modifiers == GDK_SHIFT_MASK) {
        Go(Step::kPrevious);
      } else if (modifiers == 0) {
        Go(Step::kNext);
      }
      return true;
    default:
      return false;
  }
}

void FindBox::Search() {
  ++text_generation_;
  index_ = 0;
  total_ = 0;
  counted_ = false;
  failed_ = false;
  const std::string text = entry_.get_text();
  if (text.empty()) {
    webkit_find_controller_search_finish(finder_);
    ShowCount();
    return;
  }
  // Queued before the count and the find, so the find starts with no selection.
  webkit_web_view_evaluate_javascript(view_, kClearSelectionScript, -1, kFindWorld, nullptr,
                                      nullptr, nullptr, nullptr);
  // Each request is recorded before it is asked, in the order the controller is taken to answer.
  counts_.push_back(text_generation_);
  webkit_find_controller_count_matches(finder_, text.c_str(), kOptions, kMaxMatches);
  finds_.push_back({Step::kFirst, text_generation_});
  webkit_find_controller_search(finder_, text.c_str(), kOptions, kMaxMatches);
  ShowCount();
}

void FindBox::Go(Step step) {
  if (entry_.get_text().empty()) return;
  // After a failed find there is no current match to step from, so the step starts the search
  // over.
  if (failed_) return Search();
  finds_.push_back({step, text_generation_});
  if (step == Step::kPrevious) {
    webkit_find_controller_search_previous(finder_);
  } else {
    webkit_find_controller_search_next(finder_);
  }
}

void FindBox::ShowCount() {
  if (entry_.get_text().empty()) {
    count_.set_text("");
  } else if (failed_ || (counted_ && total_ == 0)) {
    count_.set_text(kNoMatchText);
  } else if (index_ == 0 || !counted_) {
    count_.set_text("");
  } else {
    // A count over the cap shows the cap with a plus: index 4 of 1500 counted reads "4/1000+".
    const std::string total =
        total_ > kMaxMatches ? std::to_string(kMaxMatches) + "+" : std::to_string(total_);
    count_.set_text(std::to_string(index_) + "/" + total);
  }
}

void FindBox::OnFoundText(WebKitFindController* /*finder*/, guint /*count*/, gpointer data) {
  auto* box = static_cast<FindBox*>(data);
  if (box->finds_.empty()) return;
  const Asked asked = box->finds_.front();
  box->finds_.pop_front();
  if (asked.text_generation != box->text_generation_) return;
  box->failed_ = false;
  // Zero stands for an unknown or capped total, where nothing wraps: with total 5, next from 5
  // gives 1 and previous from 1 gives 5; with total 0, next just adds 1 and previous stops at 1.
  const unsigned total = box->counted_ && box->total_ <= kMaxMatches ? box->total_ : 0;
  switch (asked.step) {
    case Step::kFirst:
      box->index_ = 1;
      break;
    case Step::kNext:
      box->index_ = total != 0 && box->index_ >= total ? 1 : box->index_ + 1;
      break;
    case Step::kPrevious:
      box->index_ = box->index_ <= 1 ? (total != 0 ? total : 1) : box->index_ - 1;
      break;
  }
  box->ShowCount();
}

void FindBox::OnFailedToFindText(WebKitFindController* /*finder*/, gpointer data) {
  auto* box = static_cast<FindBox*>(data);
  if (box->finds_.empty()) return;
  const Asked asked = box->finds_.front();
  box->finds_.pop_front();
  if (asked.text_generation != box->text_generation_) return;
  box->failed_ = true;
  box->index_ = 0;
  box->ShowCount();
}

void FindBox::OnCountedMatches(WebKitFindController* /*finder*/, guint count, gpointer data) {
  auto* box = static_cast<FindBox*>(data);
  if (box->counts_.empty()) return;
  const unsigned text_generation = box->counts_.front();
  box->counts_.pop_front();
  if (text_generation != box->text_generation_) return;
  box->counted_ = true;
  box->total_ = count;
  // Steps taken before the count came in can pass it: index 7 with a count of 4 shows "4/4".
  if (box->index_ > count) box->index_ = count;
  box->ShowCount();
}

void FindBox::OnWebProcessTerminated(WebKitWebView* /*view*/,
                                     WebKitWebProcessTerminationReason /*reason*/, gpointer data) {
  // What the ended process was asked is never answered.
  auto* box = static_cast<FindBox*>(data);
  // Answers to requests sent to the ended process never come, so the queues are emptied; the new
  // generation drops anything that still arrives for the old text.
  box->finds_.clear();
  box->counts_.clear();
  ++box->text_generation_;
}

}  // namespace tavern::gtk
