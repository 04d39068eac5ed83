/*
 * Implements RecordedPage and the helpers that drive the GTK main loop for the page tests.
 * RecordedPage routes every gtk::Page event into Record, which appends a PageEvent to a shared
 * vector, calls during_event, and for navigation and new-window events returns whatever answer a
 * test has set. WaitUntil spins the default main context with a ticking source until a predicate
 * holds or time runs out; LoadAndWait and RunScript are both built on it. Toplevels and
 * OtherToplevels list GTK's windows so tests can spot windows a page opened.
 */
#include "gtk/web_page_fixture.h"

#include <algorithm>
#include <utility>

namespace tavern::testing {
namespace {

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;

// Returning G_SOURCE_CONTINUE keeps the timeout alive until WaitUntil removes it.
gboolean KeepTicking(gpointer /*data*/) { return G_SOURCE_CONTINUE; }

struct ScriptRun {
  bool finished = false;
  std::string value;
};

void OnScriptFinished(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes ownership of the heap shared_ptr that RunScript passed as user data, so that pointer is
  // freed when this callback returns; the ScriptRun it shares stays alive even when RunScript
  // already gave up waiting and returned.
  std::unique_ptr<std::shared_ptr<ScriptRun>> run(static_cast<std::shared_ptr<ScriptRun>*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value == nullptr) {
    (*run)->value = std::string("<failed: ") + (error != nullptr ? error->message : "") + ">";
    g_clear_error(&error);
  } else {
    gchar* text = jsc_value_to_string(value);
    (*run)->value = text != nullptr ? text : "";
    g_free(text);
    g_object_unref(value);
  }
  (*run)->finished = true;
}

}  // namespace

RecordedPage::RecordedPage(int font_size) {
  // Builds a PageEvent with only its kind set; each handler below fills the one field that belongs
  // to that kind. All handlers capture this, so events go into this RecordedPage's vector for as
  // long as the page lives.
  auto event = [](PageEventKind kind) {
    PageEvent made;
    made.kind = kind;
    return made;
  };
  gtk::Page::Events events;
  // before_navigate and new_window hand back Record's answer, so a test's answer function decides
  // whether the engine goes on; the other handlers drop it.
  events.before_navigate = [this, event](const std::string& address) {
    PageEvent e = event(kBeforeNavigate);
    e.url = address;
    return Record(std::move(e));
  };
  events.progress_change = [this, event](int percent) {
    PageEvent e = event(kProgressChange);
    e.value = percent;
    Record(std::move(e));
  };
  events.document_complete = [this, event](const std::string& address) {
    PageEvent e = event(kDocumentComplete);
    e.url = address;
    Record(std::move(e));
  };
  events.status_text_change = [this, event](const std::string& text) {
    PageEvent e = event(kStatusTextChange);
    e.status_text = text;
    Record(std::move(e));
  };
  events.title_change = [this, event](const std::string& title) {
    PageEvent e = event(kTitleChange);
    e.caption = title;
    Record(std::move(e));
  };
  events.command_state_change = [this, event](int command, bool enabled) {
    PageEvent e = event(kCommandStateChange);
    e.value = command;
    e.enabled = enabled;
    Record(std::move(e));
  };
  events.new_window = [this, event](const std::string& address) {
    PageEvent e = event(kNewWindow);
    e.url = address;
    return Record(std::move(e));
  };
  page_ = gtk::EnginePage::Create(font_size, std::move(events));
  view_ = WEBKIT_WEB_VIEW(page_->widget());
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window_), kWindowWidth, kWindowHeight);
  gtk_window_move(GTK_WINDOW(window_), 0, 0);
  gtk_container_add(GTK_CONTAINER(window_), page_->placed_widget());
  // Showing the window gives the view a real allocation and a GDK window, which drawing and
  // pixel-reading tests need.
  gtk_widget_show_all(window_);
}

RecordedPage::~RecordedPage() {
  // Releases the page before destroying the window that holds its widget.
  page_.reset();
  gtk_widget_destroy(window_);
}

void RecordedPage::DestroyPage() { page_.reset(); }

HandlerResult RecordedPage::Record(PageEvent event) {
  // Read at record time: any event arriving after DestroyPage reset page_ is marked, and the
  // lifetime tests look for exactly that mark. The event is stored and during_event runs before
  // any answer is asked for, so even a refused navigation or window is counted.
  event.after_destroy = page_ == nullptr;
  events_->push_back(event);
  if (during_event) during_event(event);
  const bool navigation = event.kind == kBeforeNavigate;
  const auto& answer = navigation ? answer_before_navigate : answer_new_window;
  if ((navigation || event.kind == kNewWindow) && answer) {
    return answer(navigation ? event.url : event.status_text);
  }
  return std::nullopt;
}

std::string PageEventName(PageEventKind kind) {
  static constexpr const char* kNames[] = {
      "BeforeNavigate", "ProgressChange",     "DocumentComplete", "StatusTextChange",
      "TitleChange",    "CommandStateChange", "NewWindow"};
  // Indexes by the enumerator's value, so kNames must stay in the enum's order and kind must be
  // one of its seven values.
  return kNames[kind];
}

int RecordedPage::Count(PageEventKind kind) const {
  return static_cast<int>(std::count_if(events_->begin(), events_->end(),
                                        [&](const PageEvent& e) { return e.kind == kind; }));
}

const PageEvent* RecordedPage::Last(PageEventKind kind) const {
  // Scans from the back so the latest event wins. The pointer points into events_ and goes stale
  // once another event is pushed or ClearEvents runs.
  for (auto it = events_->rbegin(); it != events_->rend(); ++it) {
    if (it->kind == kind) return &*it;
  }
  return nullptr;
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // A ticking source, so that an iteration returns even when nothing else
  // happens and the deadline is seen.
  const guint tick = g_timeout_add(20, KeepTicking, nullptr);
  // Checked once before iterating, so an already-true condition returns at once without running
  // the loop.
  bool reached = done();
  while (!reached && std::chrono::steady_clock::now() < deadline) {
    // Blocks until some source dispatches; the 20 ms tick bounds that wait, so the deadline is
    // looked at about every 20 ms at worst.
    g_main_context_iteration(nullptr, TRUE);
    reached = done();
  }
  // Removed on both outcomes so no ticking source outlives the wait.
  g_source_remove(tick);
  return reached;
}

bool LoadAndWait(RecordedPage& page, const std::string& address, const std::string& expected_url) {
  const std::string expected = expected_url.empty() ? address : expected_url;
  const std::size_t start = page.events().size();
  page.LoadTyped(address);
  // Only events after start count, so an earlier kDocumentComplete for the same address, as on a
  // reload, doesn't end the wait.
  return WaitUntil([&] {
    const auto& events = page.events();
    return std::any_of(
        events.begin() + static_cast<std::ptrdiff_t>(start), events.end(),
        [&](const PageEvent& e) { return e.kind == kDocumentComplete && e.url == expected; });
  });
}

std::string RunScript(WebKitWebView* view, const std::string& script) {
  auto run = std::make_shared<ScriptRun>();
  webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                      OnScriptFinished, new std::shared_ptr<ScriptRun>(run));
  // On timeout the callback may still run later; it writes into the ScriptRun its own copy keeps
  // alive, not into freed memory.
  if (!WaitUntil([&] { return run->finished; })) return "<failed: no answer>";
  return run->value;
}

std::vector<GtkWindow*> Toplevels() {
  std::vector<GtkWindow*> windows;
  GList* list = gtk_window_list_toplevels();
  for (GList* item = list; item != nullptr; item = item->next) {
    windows.push_back(GTK_WINDOW(item->data));
  }
  // GTK does not reference the listed windows, so only the list itself is freed.
  g_list_free(list);
  return windows;
}

std::vector<GtkWindow*> OtherToplevels(const std::vector<GtkWindow*>& except) {
  std::vector<GtkWindow*> others;
  for (GtkWindow* window : Toplevels()) {
    // Hidden windows and popup-type windows are left out, so only visible top-level windows count
    // as opened.
    const bool shown = gtk_widget_get_visible(GTK_WIDGET(window)) &&
                       gtk_window_get_window_type(window) == GTK_WINDOW_TOPLEVEL;
    if (shown && std::find(except.begin(), except.end(), window) == except.end()) {
      others.push_back(window);
    }
  }
  return others;
}

}  // namespace tavern::testing
