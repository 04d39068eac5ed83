/*
 * Wraps one engine web view as a page of the program: it builds the page's helpers over the view,
 * turns the view's signals into the page's Events, and runs the commands it is given. The signal
 * handlers share load_, the script-navigation and script-print limits, the restore of kept
 * history, and the status text. alive_ turns false when the page is destroyed, so callbacks that
 * come later, and code after a handler that destroyed the page, test it and stop. Navigations go
 * through the before_navigate and new_window handlers; failed loads end on an error page, a
 * hand-off to the desktop, or a retry of a restore.
 */
#include "gtk/page/engine_page.h"

#include <glibmm/main.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "components/web_view.h"
#include "gtk/page/context_menu.h"
#include "gtk/page/downloads/download_what_cannot_be_shown.h"
#include "gtk/page/downloads/save.h"
#include "gtk/page/downloads/save_dialog.h"
#include "gtk/page/kept_page.h"
#include "gtk/page/navigation/asks_for_another_tab.h"
#include "gtk/page/navigation/error_page.h"
#include "gtk/page/navigation/kept_history.h"
#include "gtk/page/navigation/load_error.h"
#include "gtk/page/navigation/no_store.h"
#include "gtk/page/navigation/scheme_handoff.h"
#include "gtk/page/page_tab_focus.h"
#include "gtk/page/popup_window.h"
#include "gtk/page/process_watch/responsiveness_watch.h"
#include "gtk/page/processes/page_view.h"
#include "gtk/page/text_zoom.h"
#include "gtk/page/view/scroll_position.h"
#include "gtk/page/view/silence.h"
#include "gtk/page/view/toplevel_window.h"

namespace tavern::gtk {
namespace {

// Empty when the action has no request or the request has no URI.
std::string RequestUri(WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  return uri != nullptr ? uri : "";
}

// Progress that is not a number, or is below 0, counts as done. Example: 0.456 rounds to 46, and
// 1.3 is held at 100.
int Percent(double progress) {
  if (!std::isfinite(progress) || progress < 0) return 100;
  return static_cast<int>(std::clamp(std::lround(progress * 100), 0L, 100L));
}

}  // namespace

std::unique_ptr<EnginePage> EnginePage::Create(int font_size, Events events) {
  auto page = std::make_unique<EnginePage>(font_size, std::move(events), NewPageView());
  // No view, no page: the caller never gets a page without a widget.
  if (page->widget() == nullptr) return nullptr;
  return page;
}

EnginePage::EnginePage(int font_size, Events events, WebKitWebView* view)
    : events_(std::move(events)),
      view_(view),
      history_(webkit_web_view_get_back_forward_list(view_)),
      font_size_(ClampFontSize(font_size)),
      printer_(view_),
      layers_(view_ != nullptr ? std::make_unique<PageLayers>(view_) : nullptr),
      find_box_(layers_ ? std::make_unique<FindBox>(view_, *layers_) : nullptr),
      dialogs_(layers_ ? std::make_unique<PageDialogs>(view_, *layers_) : nullptr) {
  // Helpers that need a view are made only when there is one; layers_ being null leaves find_box_
  // and dialogs_ null as well.
  if (view_ != nullptr) {
    history_gatherer_ = std::make_unique<HistoryGatherer>(view_);
    // A change of the typed text is told as a change of the session state.
    typed_text_ = std::make_unique<TypedText>(view_, [this] {
      if (const auto handler = events_.session_state_change) handler();
    });
  }
  if (layers_) {
    // The notice is made before the full-screen and pointer-lock helpers that show on it.
    notice_ = std::make_unique<PageNotice>(*layers_);
    full_screen_ = std::make_unique<FullScreenRequests>(view_, *notice_);
    // Before the silence's handler, which refuses every permission.
    pointer_lock_ = std::make_unique<PointerLock>(view_, *notice_);
    notify_permission_ = std::make_unique<NotifyPermission>(
        view_, *layers_,
        NotifyPermission::Events{[this](const std::string& address) -> HandlerResult {
                                   return events_.notify_request ? events_.notify_request(address)
                                                                 : false;
                                 },
                                 [this](bool allowed) {
                                   if (events_.notify_answer) events_.notify_answer(allowed);
                                 },
                                 [this] {
                                   if (events_.notify_answer_taken_back)
                                     events_.notify_answer_taken_back();
                                 }});
  }
  if (view_ != nullptr) {
    notifications_ = std::make_unique<PageNotifications>(view_, [this] {
      if (events_.notification_clicked) events_.notification_clicked();
    });
  }
  // The zoom follows the clamped font size, not the size that was given.
  webkit_web_view_set_zoom_level(view_, TextZoomForFontSize(font_size_));
  // After the page's dialogs: they take the page's questions, and the
  // engine's own are answered unseen.
  SilenceEngineQuestions(view_);
  SpeakChineseInContextMenus(view_);
  LetTabEnterThePage(view_);
  // Every handler takes this page as data; the destructor disconnects them all by that.
  g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), this);
  g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(OnLoadFailedWithTlsErrors),
                   this);
  g_signal_connect(view_, "notify::estimated-load-progress", G_CALLBACK(OnProgressChanged), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(OnTitleChanged), this);
  g_signal_connect(view_, "mouse-target-changed", G_CALLBACK(OnMouseTargetChanged), this);
  g_signal_connect(view_, "create", G_CALLBACK(OnCreate), this);
  g_signal_connect(view_, "print", G_CALLBACK(OnScriptPrint), this);
  // The back-forward list has its own signal, apart from the view's.
  g_signal_connect(history_, "changed", G_CALLBACK(OnHistoryChanged), this);
  ProcessLifeCycle::Events process;
  process.responsiveness_changed = [this](bool responsive) { OnResponsivenessChanged(responsive); };
  // On screen, the status bar reads what the page says of itself: its hang,
  // or, after another page's hang, its own status text.
  process.say_status_text = [this] {
    if (const auto handler = events_.status_text_change) handler(status_text_);
  };
  // Ending a process for a refresh clears the status text, hang message included.
  process.ended_for_refresh = [this] { ChangeStatusText(""); };
  process.load_again = [this](const std::string& address) { ReloadAfterProcessEnd(address); };
  process.ended = [this](const std::string& address, WebKitWebProcessTerminationReason reason) {
    OnProcessEnded(address, reason);
  };
  process_ = std::make_unique<ProcessLifeCycle>(view_, std::move(process));
  if (dialogs_) {
    // The process watch is told while the page's dialogs wait for the member.
    dialogs_->set_waiting_changed([this](bool waiting) { process_->SetWaitingForMember(waiting); });
  }
}

EnginePage::~EnginePage() {
  *alive_ = false;
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(history_, this);
  // Helpers go before what they stand on: the users of layers_ and notice_ first, then notice_,
  // find_box_ and layers_, and the view last.
  dialogs_.reset();
  notifications_.reset();
  notify_permission_.reset();
  typed_text_.reset();
  history_gatherer_.reset();
  process_.reset();
  pointer_lock_.reset();
  full_screen_.reset();
  notice_.reset();
  find_box_.reset();
  layers_.reset();
  // Loading stops before the view is handed to DropPageView.
  webkit_web_view_stop_loading(view_);
  DropPageView(view_);
}

GtkWidget* EnginePage::widget() { return GTK_WIDGET(view_); }

void EnginePage::AskToNotify(const std::string& question) {
  if (notify_permission_) notify_permission_->Ask(question);
}

void EnginePage::AnswerToNotify(bool allowed) {
  if (notify_permission_) notify_permission_->Answer(allowed);
}

// With layers, their widget is the one placed; without, the view stands alone.
GtkWidget* EnginePage::placed_widget() { return layers_ ? layers_->widget() : GTK_WIDGET(view_); }

void EnginePage::Load(const std::string& address) {
  // A new load ends a restore, the page's open dialogs and the count of script navigations.
  restoring_.reset();
  LeaveDialogs();
  script_navigations_.Reset();
  webkit_web_view_load_uri(view_, address.c_str());
}

void EnginePage::set_full_screen_handler(std::function<void(bool full_screen)> handler) {
  if (full_screen_) full_screen_->set_handler(std::move(handler));
}

void EnginePage::LeaveFullScreen() {
  if (full_screen_) full_screen_->Leave();
  if (pointer_lock_) pointer_lock_->Release();
}

std::string EnginePage::url() const {
  std::string uri = ViewUri();
  // While a restore has not loaded, the view has no URI yet, so the address being restored stands
  // for it.
  return uri.empty() && restoring_ ? restoring_->address : uri;
}

std::string EnginePage::StatusText() const { return status_text_; }

std::string EnginePage::Caption() const { return ViewTitle(); }

int EnginePage::FontSize() const { return font_size_; }

void EnginePage::SetFontSize(int size) {
  font_size_ = ClampFontSize(size);
  // The zoom is set again from the clamped size, as at construction.
  webkit_web_view_set_zoom_level(view_, TextZoomForFontSize(font_size_));
}

void EnginePage::RunCommand(int code) {
  switch (code) {
    case kGoForward:
      LeaveDialogs();
      script_navigations_.Reset();
      webkit_web_view_go_forward(view_);
      return;
    case kGoBack:
      LeaveDialogs();
      script_navigations_.Reset();
      webkit_web_view_go_back(view_);
      return;
    case kRefresh:
      Refresh();
      return;
    case kStop:
      StopLoading();
      return;
    default:
      break;
  }
  // The navigation commands above run even on an empty view; the rest need a document, that is, a
  // URI in the view.
  if (!HasDocument()) return;
  switch (code) {
    case kSaveAs:
      SaveAs();
      return;
    case kPrint:
      // The print dialog is set over the page's top-level window.
      printer_.Print(ToplevelWindow(GTK_WIDGET(view_)));
      return;
    case kPrintPreview:
      printer_.PrintPreview();
      return;
    case kPageSetup:
      printer_.PageSetup();
      return;
    case kFind:
      if (find_box_) find_box_->Open();
      return;
    default:
      return;
  }
}

void EnginePage::StopLoading() {
  webkit_web_view_stop_loading(view_);
  // Nothing more when the load has committed or the view is no longer loading.
  if (load_.committed() || !webkit_web_view_is_loading(view_)) return;
  // A stop that reaches a new view while its engine process is still
  // starting is lost: the load neither goes on nor ends. Such a load is
  // ended on an empty page that keeps its address.
  constexpr unsigned kLostStopMilliseconds = 250;
  Glib::signal_timeout().connect_once(
      [this, alive = alive_, address = ViewUri()] {
        // alive covers a page destroyed within the 250 ms; the address check leaves a view that
        // has moved on to another address alone.
        if (!*alive || load_.committed() || !webkit_web_view_is_loading(view_)) return;
        if (ViewUri() != address) return;
        script_navigations_.Reset();
        // An empty alternate page under the same address ends the stuck load.
        webkit_web_view_load_alternate_html(view_, "", address.c_str(), nullptr);
      },
      kLostStopMilliseconds);
}

void EnginePage::Refresh() {
  LeaveDialogs();
  script_navigations_.Reset();
  // A hung page loads again once its process has ended.
  process_->Refresh(ViewUri(), [this] { webkit_web_view_reload(view_); });
}

void EnginePage::ReloadAfterProcessEnd(const std::string& address) {
  script_navigations_.Reset();
  // Not a reload: after a process end the engine answers that from its
  // cache without asking the server, and any page of the process may have
  // hung on what it got. The engine adds an entry to the page's history for
  // the new load; the entries before it stay.
  webkit_web_view_load_uri(view_, address.c_str());
}

// The hang text is taken back only when it is still the one shown; any other text shown since then
// stays.
void EnginePage::OnResponsivenessChanged(bool responsive) {
  if (!responsive) {
    ChangeStatusText(kUnresponsivePageText);
  } else if (status_text_ == kUnresponsivePageText) {
    ChangeStatusText("");
  }
}

void EnginePage::LeaveDialogs() {
  if (dialogs_) dialogs_->CancelAll();
}

bool EnginePage::CanGoBack() const { return webkit_web_view_can_go_back(view_) == TRUE; }

bool EnginePage::CanGoForward() const { return webkit_web_view_can_go_forward(view_) == TRUE; }

void EnginePage::ReadScroll(std::function<void(int x, int y)> done) {
  ReadScrollPosition(view_, [alive = alive_, done = std::move(done)](int x, int y) {
    // The position is dropped when it arrives after the page has gone.
    if (*alive) done(x, y);
  });
}

bool EnginePage::MustStayAwake() const {
  return webkit_web_view_is_playing_audio(view_) == TRUE || dialogs_->asked() > 0 ||
         full_screen_->active();
}

std::string EnginePage::SessionState() const {
  // The refill that waits is part of the typed text; the history is the
  // kept one until the page has one of its own.
  std::string history = history_gatherer_ ? history_gatherer_->Gather() : std::string();
  // A page still restoring has no history of its own, so the kept one is written back as it was.
  if (history.empty() && restoring_) history = restoring_->kept.engine_state;
  return WriteKeptPage({std::move(history), typed_text_ ? typed_text_->Saved() : ""});
}

void EnginePage::OpenRestoredHistory(const KeptPage& kept, std::string address) {
  // The restore lasts until a load commits or Load is called.
  restoring_ = Restoring{kept, std::move(address)};
  GoToRestoredEntry();
}

void EnginePage::GoToRestoredEntry() {
  // Again after an interrupted load, whose end ended the wait.
  if (typed_text_) typed_text_->RefillWhenLoaded(restoring_->kept.typed_text);
  script_navigations_.Reset();
  // The view's current entry, present once kept history has been given to it.
  WebKitBackForwardListItem* entry = webkit_back_forward_list_get_current_item(history_);
  // An interrupted load may have left the history without it: given again.
  if (entry == nullptr && RestoreHistory(view_, restoring_->kept.engine_state)) {
    entry = webkit_back_forward_list_get_current_item(history_);
  }
  if (entry != nullptr) {
    webkit_web_view_go_to_back_forward_list_item(view_, entry);
  } else {
    // With no entry at all, the kept address is loaded as a plain new load.
    webkit_web_view_load_uri(view_, restoring_->address.c_str());
  }
}

void EnginePage::SaveTo(const std::string& path, std::function<void(bool saved)> done) {
  // done may be null, as from SaveAs, and runs only while the page lives.
  SavePageAsMhtml(view_, path, [alive = alive_, done = std::move(done)](bool saved) {
    if (*alive && done) done(saved);
  });
}

std::string EnginePage::ViewUri() const {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri != nullptr ? uri : "";
}

std::string EnginePage::ViewTitle() const {
  const char* title = webkit_web_view_get_title(view_);
  return title != nullptr ? title : "";
}

// A view that has loaded nothing has no URI, and so nothing to save, print or search.
bool EnginePage::HasDocument() const { return !ViewUri().empty(); }

void EnginePage::ShowErrorPage(const std::string& address, const std::string& reason) {
  script_navigations_.Reset();
  webkit_web_view_load_alternate_html(view_, ErrorPageHtml(address, reason).c_str(),
                                      address.c_str(), nullptr);
}

void EnginePage::ChangeStatusText(std::string text) {
  // Handlers hear only of a real change.
  if (text == status_text_) return;
  status_text_ = std::move(text);
  if (const auto handler = events_.status_text_change) handler(status_text_);
}

void EnginePage::SaveAs() {
  AskWhereToSave(ToplevelWindow(GTK_WIDGET(view_)), DefaultSaveFileName(ViewTitle(), ViewUri()),
                 [this, alive = alive_](const std::string& path) {
                   // The dialog may answer after the page is gone; alive is checked first.
                   if (*alive) SaveTo(path, nullptr);
                 });
}

gboolean EnginePage::OnDecidePolicy(WebKitWebView* /*view*/, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer data) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // A response decides between showing and downloading, not where to go.
    return DownloadWhatCannotBeShown(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  }
  // Any other decision type is left to the engine.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  auto* page = static_cast<EnginePage*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
  // load_ learns of every navigation asked for, and whether a form sent it.
  page->load_.Asked(kind == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED ||
                    kind == WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED);
  if (AsksForAnotherTab(action)) {
    // As a link that targets a new window: the new-window event, and the
    // page stays unless the handler lets the click go on.
    g_object_ref(decision);
    // Only a result equal to false keeps the page where it is.
    if (page->RaiseNewWindow(RequestUri(action)) != false) {
      webkit_policy_decision_use(decision);
    } else {
      webkit_policy_decision_ignore(decision);
    }
    g_object_unref(decision);
    return TRUE;
  }
  // A navigation that the user did not start is counted by script_navigations_; once that refuses,
  // such navigations are ignored.
  if (!webkit_navigation_action_is_user_gesture(action) &&
      !page->script_navigations_.Allow(g_get_monotonic_time())) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  const auto handler = page->events_.before_navigate;
  // With no before_navigate handler the engine decides.
  if (!handler) return FALSE;
  const std::shared_ptr<bool> alive = page->alive_;
  g_object_ref(decision);
  const HandlerResult result = handler(RequestUri(action));
  // If the handler destroyed the page the navigation is ignored.
  if (*alive && result != false) {
    webkit_policy_decision_use(decision);
  } else {
    webkit_policy_decision_ignore(decision);
  }
  g_object_unref(decision);
  return TRUE;
}

void EnginePage::OnLoadChanged(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer data) {
  auto* page = static_cast<EnginePage*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      // load_ hears each stage in turn; the remaining event, a redirect, counts as the load going
      // on.
      page->load_.Started(page->ViewUri());
      return;
    case WEBKIT_LOAD_COMMITTED:
      // A commit ends any restore: the page now stands on its own history.
      page->restoring_.reset();
      KeepNoStorePageOutOfBackForwardCache(page->view_);
      // load_committed is raised only when load_ says this commit counts.
      if (page->load_.Committed() && page->events_.load_committed) {
        page->events_.load_committed(page->ViewUri());
      }
      page->script_navigations_.Reset();
      return;
    case WEBKIT_LOAD_FINISHED:
      break;
    default:
      page->load_.Going();
      return;
  }
  // load_ gives the address to report for the finished load.
  const std::string address = page->load_.Finished(page->ViewUri());
  // A scroll asked for before the load ended is done once, then cleared.
  if (const auto scroll = std::exchange(page->scroll_when_loaded_, std::nullopt)) {
    ScrollDocumentTo(page->view_, scroll->first, scroll->second);
  }
  const std::shared_ptr<bool> alive = page->alive_;
  // The handler may destroy the page; nothing of it is touched after that.
  if (const auto handler = page->events_.document_complete) handler(address);
  if (!*alive) return;
  // A status held for after the load, such as a process-end reason or a missing program, is shown
  // now.
  const std::string status = page->load_.TakeSayAfterLoad();
  if (!status.empty()) page->ChangeStatusText(status);
}

gboolean EnginePage::OnLoadFailed(WebKitWebView* /*view*/, WebKitLoadEvent /*event*/,
                                  gchar* failing_uri, GError* error, gpointer data) {
  auto* page = static_cast<EnginePage*>(data);
  // The engine interrupts a restored page's first load now and then while
  // another view of its process loads the same address; nothing of the
  // member's asked for that, so it is loaded again, a few times at most.
  constexpr int kMostReloads = 3;
  // Example: the fourth interrupted load in a row gets no retry and goes on to the usual handling
  // below.
  if (page->restoring_ && page->restoring_->reloads < kMostReloads &&
      g_error_matches(error, WEBKIT_POLICY_ERROR,
                      WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    ++page->restoring_->reloads;
    // The retry waits for the main loop to be idle, outside the engine's signal.
    Glib::signal_idle().connect_once([page, alive = page->alive_] {
      if (*alive && page->restoring_) page->GoToRestoredEntry();
    });
    return TRUE;
  }
  // A load cancelled, as IsCancelledLoad tells, shows nothing; FALSE leaves it to the engine.
  if (IsCancelledLoad(error)) return FALSE;
  const std::string address = failing_uri != nullptr ? failing_uri : "";
  if (IsSchemeTheEngineCannotShow(error)) {
    // The desktop's program for it opens it; the page stays where it was.
    if (!HandToDesktop(address, GTK_WIDGET(page->view_))) {
      // When no program takes the address, the reason shows in the status bar once the current
      // load ends.
      page->load_.SayAfterLoad(NoProgramForAddress(address));
    }
    return TRUE;
  }
  // Any other failure shows the error page under the failing address, and load_ records it as
  // failed.
  page->ShowErrorPage(address, LoadFailureReason(error));
  page->load_.Failed(address);
  return TRUE;
}

gboolean EnginePage::OnLoadFailedWithTlsErrors(WebKitWebView* /*view*/, gchar* failing_uri,
                                               GTlsCertificate* /*certificate*/,
                                               GTlsCertificateFlags errors, gpointer data) {
  auto* page = static_cast<EnginePage*>(data);
  const std::string address = failing_uri != nullptr ? failing_uri : "";
  // A certificate failure always ends on the error page; the page offers no way past it.
  page->ShowErrorPage(address, CertificateFailureReason(errors));
  page->load_.Failed(address);
  return TRUE;
}

void EnginePage::OnProgressChanged(GObject* view, GParamSpec* /*property*/, gpointer data) {
  auto* page = static_cast<EnginePage*>(data);
  // The engine moves the progress before it asks whether the navigation may
  // start at all; a load is reported from its start on.
  if (!page->load_.loading()) return;
  const auto handler = page->events_.progress_change;
  if (handler) handler(Percent(webkit_web_view_get_estimated_load_progress(WEBKIT_WEB_VIEW(view))));
}

void EnginePage::OnTitleChanged(GObject* /*view*/, GParamSpec* /*property*/, gpointer data) {
  auto* page = static_cast<EnginePage*>(data);
  const auto handler = page->events_.title_change;
  if (handler) handler(page->ViewTitle());
}

void EnginePage::OnMouseTargetChanged(WebKitWebView* /*view*/, WebKitHitTestResult* hit,
                                      guint /*modifiers*/, gpointer data) {
  auto* page = static_cast<EnginePage*>(data);
  std::string text;
  // Moving off a link clears the status text.
  if (webkit_hit_test_result_context_is_link(hit)) {
    const char* link = webkit_hit_test_result_get_link_uri(hit);
    if (link != nullptr) text = link;
  }
  page->ChangeStatusText(std::move(text));
}

void EnginePage::OnHistoryChanged(WebKitBackForwardList* /*list*/,
                                  WebKitBackForwardListItem* /*added*/, gpointer /*removed*/,
                                  gpointer data) {
  auto* page = static_cast<EnginePage*>(data);
  const auto handler = page->events_.command_state_change;
  if (!handler) return;
  const std::shared_ptr<bool> alive = page->alive_;
  // The engine does not say which of the two changed: report both.
  handler(kNavigateForward, page->CanGoForward());
  // The first call may have destroyed the page.
  if (*alive) handler(kNavigateBack, page->CanGoBack());
}

HandlerResult EnginePage::RaiseNewWindow(const std::string& address) {
  const auto handler = events_.new_window;
  // With no handler the default result stands, and it is not false.
  if (!handler) return HandlerResult();
  const std::shared_ptr<bool> alive = alive_;
  const HandlerResult result = handler(address);
  // A handler that destroyed the page counts as a refusal.
  return *alive ? result : HandlerResult(false);
}

GtkWidget* EnginePage::OnCreate(WebKitWebView* view, WebKitNavigationAction* action,
                                gpointer data) {
  auto* page = static_cast<EnginePage*>(data);
  // A false answer means the engine gets no new view; otherwise a popup window's view is returned
  // for it.
  if (page->RaiseNewWindow(RequestUri(action)) == false) return nullptr;
  return GTK_WIDGET(PopupWindow::Open(view));
}

gboolean EnginePage::OnScriptPrint(WebKitWebView* /*view*/, WebKitPrintOperation* /*operation*/,
                                   gpointer data) {
  // The page's print() shows the same dialog as the Print command, with the
  // page's setup; a page behind another tab shows none, and a page that
  // asks in a loop is not let to trap the window.
  auto* page = static_cast<EnginePage*>(data);
  if (!gtk_widget_get_mapped(GTK_WIDGET(page->view_))) return TRUE;
  if (!page->script_print_.MayOpen(g_get_monotonic_time())) return TRUE;
  const std::shared_ptr<bool> alive = page->alive_;
  page->printer_.Print(ToplevelWindow(GTK_WIDGET(page->view_)));
  // The page may go while the print dialog is open; the close time is noted only if it still
  // lives.
  if (*alive) page->script_print_.Closed(g_get_monotonic_time());
  return TRUE;
}

void EnginePage::OnProcessEnded(const std::string& address,
                                WebKitWebProcessTerminationReason reason) {
  // "Refresh" brings it back.
  const std::string why = WebProcessEndReason(reason);
  // The reason shows in the status bar once the error page has loaded, and on the page itself.
  load_.SayAfterLoad(why);
  ShowErrorPage(address, why);
}

}  // namespace tavern::gtk
