#include "gtk/page/process_watch/responsiveness_watch.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gtk/page/process_watch/page_process_pids.h"

namespace tavern::gtk {
namespace {

constexpr const char* kPing = "ping";

std::vector<ResponsivenessWatch*>& AllWatches() {
  static std::vector<ResponsivenessWatch*> watches;
  return watches;
}

// The processes whose ping went unanswered, by the names they answer with,
// each with when the first such ping went: its hang began before that.
std::map<guint64, gint64>& HungProcesses() {
  static std::map<guint64, gint64> processes;
  return processes;
}

// Whether the view on screen said last that its process hung: the status
// bar reads so until a view that answers comes on screen.
bool hang_said_on_screen = false;

// True while the program ends a process that hangs.
bool ending_hung_process = false;

// The processes the program ended because they hung, by the names they
// answered with (never used twice).
std::set<guint64>& EndedProcesses() {
  static std::set<guint64> processes;
  return processes;
}

// The pids here of the processes that answered, by the names they answer with.
std::map<guint64, pid_t>& ProcessPids() {
  static std::map<guint64, pid_t> pids;
  return pids;
}

bool Mapped(WebKitWebView* view) { return gtk_widget_get_mapped(GTK_WIDGET(view)) == TRUE; }

// Scheme and host of the view's address: a page moves to another process
// only when they change.
std::string Origin(WebKitWebView* view) {
  const char* address = webkit_web_view_get_uri(view);
  if (address == nullptr) return "";
  GUri* uri = g_uri_parse(address, G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return "";
  const char* host = g_uri_get_host(uri);
  std::string origin = std::string(g_uri_get_scheme(uri)) + "://" + (host != nullptr ? host : "");
  g_uri_unref(uri);
  return origin;
}

}  // namespace

ResponsivenessWatch::ResponsivenessWatch(WebKitWebView* view,
                                         std::function<void(bool responsive)> changed,
                                         std::function<void()> shown_while_hung,
                                         std::function<void()> shown_after_hang)
    : view_(view),
      changed_(std::move(changed)),
      shown_while_hung_(std::move(shown_while_hung)),
      shown_after_hang_(std::move(shown_after_hang)),
      engine_unresponsive_(webkit_web_view_get_is_web_process_responsive(view) == FALSE) {
  told_responsive_ = responsive();
  AllWatches().push_back(this);
  g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(OnEngineChanged), this);
  g_signal_connect(view_, "map", G_CALLBACK(OnMapped), this);
  g_signal_connect(view_, "unmap", G_CALLBACK(OnUnmapped), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnTerminated), this);
  if (Mapped(view_)) SendPing();
}

ResponsivenessWatch::~ResponsivenessWatch() {
  std::erase(AllWatches(), this);
  g_signal_handlers_disconnect_by_data(view_, this);
  StopTimers();
  CancelPing();
  if (after_hang_ != 0) g_source_remove(after_hang_);
}

bool ResponsivenessWatch::responsive() const {
  return !engine_unresponsive_ && !overdue_ &&
         (process_ == 0 || HungProcesses().count(process_) == 0);
}

void ResponsivenessWatch::SetWaitingForMember(bool waiting) {
  waiting_for_member_ = waiting;
  if (waiting) {
    StopTimers();
    CancelPing();
    // A page that asks the member is one whose process answered.
    TellAsked();
  } else {
    SendPing();
  }
}

void ResponsivenessWatch::EndHungProcess(WebKitWebView* view) {
  guint64 process = 0;
  for (const ResponsivenessWatch* watch : AllWatches()) {
    if (watch->view_ == view) process = watch->process_;
  }
  if (process != 0) {
    EndedProcesses().insert(process);
    for (ResponsivenessWatch* watch : AllWatches()) {
      if (watch->process_ != process) continue;
      const char* address = webkit_web_view_get_uri(watch->view_);
      watch->address_at_end_ = address != nullptr ? address : "";
    }
  }
  ending_hung_process = true;
  webkit_web_view_terminate_web_process(view);
  ending_hung_process = false;
}

bool ResponsivenessWatch::EndedForHang() const {
  // The engine tells the other pages of the process inside the call, or,
  // on a busy machine, only once the process has gone.
  return ending_hung_process || (process_ != 0 && EndedProcesses().count(process_) != 0);
}

void ResponsivenessWatch::Update() {
  const bool now = responsive();
  if (now == told_responsive_) return;
  told_responsive_ = now;
  if (Mapped(view_)) hang_said_on_screen = !now;
  if (changed_) changed_(now);
}

void ResponsivenessWatch::UpdateProcess(guint64 process) {
  const std::vector<ResponsivenessWatch*> watches = AllWatches();
  for (ResponsivenessWatch* watch : watches) {
    if (watch->process_ == process) watch->Update();
  }
}

void ResponsivenessWatch::Ask(std::function<void(bool responsive)> answered) {
  asked_ = std::move(answered);
  if (!responsive()) {
    // Said to spin: the ping's own deadline decides.
    if (said_spinning_ && !engine_unresponsive_ && ping_ != nullptr && !deadline_passed_) {
      if (deadline_ == 0) ArmDeadline(RemainingMs());
      return;
    }
    TellAsked();
    return;
  }
  if (ping_ != nullptr) {
    // A hidden view's ping waits without a deadline: the question gives it one.
    if (deadline_ == 0) ArmDeadline(RemainingMs());
    return;
  }
  if (next_ping_ != 0) g_source_remove(std::exchange(next_ping_, 0));
  if (!Ping()) TellAsked();
}

void ResponsivenessWatch::TellAsked() {
  if (asked_) std::exchange(asked_, nullptr)(responsive());
}

void ResponsivenessWatch::SendPing() {
  if (ping_ != nullptr || waiting_for_member_ || !Mapped(view_)) return;
  if (!Ping()) next_ping_ = g_timeout_add(kPingEveryMs, OnPingTime, this);
}

bool ResponsivenessWatch::Ping() {
  // A view without an address has no process to ask, and asking would
  // start one.
  if (webkit_web_view_get_uri(view_) == nullptr) return false;
  ping_ = g_cancellable_new();
  deadline_passed_ = false;
  previous_clock_ = clock_;
  clock_.Start(ThreadsToWatch());
  ping_sent_ = clock_.started();
  webkit_web_view_send_message_to_page(view_, webkit_user_message_new(kPing, nullptr), ping_,
                                       OnPingAnswered, this);
  ArmDeadline(kAnswerWithinMs);
  return true;
}

void ResponsivenessWatch::ArmDeadline(unsigned milliseconds) {
  if (deadline_ != 0) g_source_remove(deadline_);
  deadline_ = g_timeout_add(milliseconds, OnDeadline, this);
}

unsigned ResponsivenessWatch::RemainingMs() const {
  const gint64 could_run_ms = clock_.ElapsedUs() / 1000;
  return static_cast<unsigned>(
      std::max<gint64>(0, static_cast<gint64>(kAnswerWithinMs) - could_run_ms));
}

std::vector<pid_t> ResponsivenessWatch::ThreadsToWatch() const {
  const auto known = ProcessPids().find(process_);
  if (process_ != 0 && known != ProcessPids().end()) return {known->second};
  std::vector<pid_t> unnamed = PageProcessPids();
  std::erase_if(unnamed, [](pid_t pid) {
    return std::ranges::any_of(ProcessPids(),
                               [pid](const auto& named) { return named.second == pid; });
  });
  return unnamed;
}

bool ResponsivenessWatch::CouldRunLately() const {
  // The engine waits kAnswerWithinMs for its answer: the latest clock that
  // started that long ago covers its wait.
  const gint64 wait_us = gint64{kAnswerWithinMs} * 1000;
  const gint64 since = g_get_monotonic_time() - wait_us;
  for (const CouldRunClock* clock : {&clock_, &previous_clock_}) {
    if (clock->started() != 0 && clock->started() <= since) return clock->ElapsedUs() >= wait_us;
  }
  // Never pinged since its process started: nothing to tell by but the engine.
  return clock_.started() == 0;
}

void ResponsivenessWatch::StopTimers() {
  if (next_ping_ != 0) g_source_remove(std::exchange(next_ping_, 0));
  if (deadline_ != 0) g_source_remove(std::exchange(deadline_, 0));
}

void ResponsivenessWatch::CancelPing() {
  if (ping_ == nullptr) return;
  g_cancellable_cancel(ping_);
  g_clear_object(&ping_);
}

bool ResponsivenessWatch::Spinning() const {
  return g_get_monotonic_time() - ping_sent_ >= gint64{kAnswerWithinMs} * 1000 &&
         clock_.RanUs() >= gint64{kSpinningMs} * 1000;
}

void ResponsivenessWatch::Overdue(bool deadline_passed) {
  deadline_passed_ = deadline_passed_ || deadline_passed;
  said_spinning_ = !deadline_passed_;
  if (!overdue_ || overdue_ping_sent_ != ping_sent_) {
    overdue_ = true;
    overdue_ping_sent_ = ping_sent_;
    if (process_ == 0) {
      Update();
    } else {
      HungProcesses().emplace(process_, ping_sent_);
      UpdateProcess(process_);
    }
  }
  if (deadline_passed_) TellAsked();
}

bool ResponsivenessWatch::Stale(guint64 process) const {
  // The overdue ping itself: its answer may have left before the hang began
  // and come late (a busy machine), or the process may have come back.
  if (overdue_ && ping_sent_ <= overdue_ping_sent_) return true;
  const auto hung = HungProcesses().find(process);
  if (hung != HungProcesses().end() && ping_sent_ <= hung->second) return true;
  return engine_unresponsive_ && ping_sent_ <= engine_said_hung_;
}

void ResponsivenessWatch::Answered(guint64 process) {
  overdue_ = false;
  said_spinning_ = false;
  engine_unresponsive_ = false;
  if (process == 0) {
    Update();
    return;
  }
  answered_origin_ = Origin(view_);
  const guint64 was = std::exchange(process_, process);
  HungProcesses().erase(process);
  UpdateProcess(process);
  if (was != process) Update();
}

void ResponsivenessWatch::ProcessEnded() {
  asked_ = nullptr;
  if (process_ != 0) {
    ProcessPids().erase(process_);
    HungProcesses().erase(std::exchange(process_, 0));
  }
  clock_.Reset();
  previous_clock_.Reset();
  overdue_ = false;
  said_spinning_ = false;
  engine_unresponsive_ = webkit_web_view_get_is_web_process_responsive(view_) == FALSE;
  CancelPing();
  StopTimers();
  Update();
  // The page's next load starts a new process; it is asked after that.
  if (Mapped(view_)) next_ping_ = g_timeout_add(kPingEveryMs, OnPingTime, this);
}

void ResponsivenessWatch::OnEngineChanged(GObject* /*view*/, GParamSpec* /*property*/,
                                          gpointer data) {
  auto* watch = static_cast<ResponsivenessWatch*>(data);
  // Only an answer to a ping ends a hang that the engine said.
  if (webkit_web_view_get_is_web_process_responsive(watch->view_) == TRUE) return;
  // A process that waited for a processor meanwhile is only late.
  if (!watch->CouldRunLately()) return;
  watch->engine_unresponsive_ = true;
  watch->engine_said_hung_ = g_get_monotonic_time();
  watch->Update();
}

void ResponsivenessWatch::OnMapped(GtkWidget* /*view*/, gpointer data) {
  auto* watch = static_cast<ResponsivenessWatch*>(data);
  if (!watch->responsive()) {
    hang_said_on_screen = true;
    if (watch->shown_while_hung_) watch->shown_while_hung_();
  } else if (hang_said_on_screen && watch->after_hang_ == 0) {
    // A view comes on screen when the one before it goes, before the tabs
    // have changed: it speaks once they have.
    watch->after_hang_ = g_idle_add(OnShownAfterHang, watch);
  }
  if (watch->ping_ == nullptr) {
    watch->SendPing();
  } else if (!watch->overdue_) {
    // A ping sent before the view was hidden still counts from when it went.
    watch->ArmDeadline(watch->RemainingMs());
  }
}

gboolean ResponsivenessWatch::OnShownAfterHang(gpointer data) {
  auto* watch = static_cast<ResponsivenessWatch*>(data);
  watch->after_hang_ = 0;
  if (!hang_said_on_screen || !Mapped(watch->view_) || !watch->responsive()) {
    return G_SOURCE_REMOVE;
  }
  hang_said_on_screen = false;
  if (watch->shown_after_hang_) watch->shown_after_hang_();
  return G_SOURCE_REMOVE;
}

void ResponsivenessWatch::OnUnmapped(GtkWidget* /*view*/, gpointer data) {
  auto* watch = static_cast<ResponsivenessWatch*>(data);
  // A question waits for its answer, on screen or not.
  if (watch->asked_) {
    if (watch->next_ping_ != 0) g_source_remove(std::exchange(watch->next_ping_, 0));
    return;
  }
  watch->StopTimers();
}

void ResponsivenessWatch::OnLoadChanged(WebKitWebView* /*view*/, WebKitLoadEvent event,
                                        gpointer data) {
  auto* watch = static_cast<ResponsivenessWatch*>(data);
  if (event != WEBKIT_LOAD_COMMITTED || watch->process_ == 0) return;
  // Another site may have moved the page to another process: the next
  // answer names it.
  if (Origin(watch->view_) != watch->answered_origin_) watch->process_ = 0;
}

void ResponsivenessWatch::OnTerminated(WebKitWebView* /*view*/,
                                       WebKitWebProcessTerminationReason /*reason*/,
                                       gpointer data) {
  static_cast<ResponsivenessWatch*>(data)->ProcessEnded();
}

gboolean ResponsivenessWatch::OnPingTime(gpointer data) {
  auto* watch = static_cast<ResponsivenessWatch*>(data);
  watch->next_ping_ = 0;
  watch->SendPing();
  return G_SOURCE_REMOVE;
}

gboolean ResponsivenessWatch::OnDeadline(gpointer data) {
  auto* watch = static_cast<ResponsivenessWatch*>(data);
  const unsigned remaining_ms = watch->RemainingMs();
  if (remaining_ms > 0) {
    const bool said = watch->overdue_ && watch->overdue_ping_sent_ == watch->ping_sent_;
    if (!said && watch->Spinning()) watch->Overdue(false);
    // The process waited for a processor meanwhile: it has that much longer,
    // and until it is said hung, its spinning is looked at again soon.
    constexpr unsigned kSpinLookMs = 250;
    const bool spin_said = watch->overdue_ && watch->overdue_ping_sent_ == watch->ping_sent_;
    watch->deadline_ = g_timeout_add(spin_said ? remaining_ms : std::min(remaining_ms, kSpinLookMs),
                                     OnDeadline, watch);
  } else {
    // An answer that came meanwhile but waits in this program's own queue
    // (its thread starved too) goes first.
    watch->deadline_ = g_idle_add_full(G_PRIORITY_LOW, OnDeadlinePassed, watch, nullptr);
  }
  return G_SOURCE_REMOVE;
}

gboolean ResponsivenessWatch::OnDeadlinePassed(gpointer data) {
  auto* watch = static_cast<ResponsivenessWatch*>(data);
  watch->deadline_ = 0;
  watch->Overdue(true);
  return G_SOURCE_REMOVE;
}

void ResponsivenessWatch::OnPingAnswered(GObject* view, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  WebKitUserMessage* reply =
      webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, &error);
  // A cancelled ping's watch may be gone.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
    g_error_free(error);
    return;
  }
  auto* watch = static_cast<ResponsivenessWatch*>(data);
  g_clear_object(&watch->ping_);
  if (watch->deadline_ != 0) g_source_remove(std::exchange(watch->deadline_, 0));
  guint64 process = 0;
  GVariant* parameters = reply != nullptr ? webkit_user_message_get_parameters(reply) : nullptr;
  if (parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(tsx)"))) {
    const char* pid_namespace = nullptr;
    gint64 inner_pid = 0;
    g_variant_get(parameters, "(t&sx)", &process, &pid_namespace, &inner_pid);
    if (ProcessPids().count(process) == 0) {
      const pid_t pid = PageProcessPid(pid_namespace, inner_pid);
      if (pid != 0) ProcessPids().emplace(process, pid);
    }
  }
  g_clear_object(&reply);
  g_clear_error(&error);
  if (watch->Stale(process)) {
    // Only a ping sent since the hang began can end it: asked again at once.
    if (Mapped(watch->view_) || watch->asked_) watch->Ping();
    return;
  }
  if (Mapped(watch->view_)) {
    // Counted from when the answered ping went: a hang that starts right
    // after an answer is found within kPingEveryMs + kAnswerWithinMs.
    const gint64 waited_ms = (g_get_monotonic_time() - watch->ping_sent_) / 1000;
    watch->next_ping_ = g_timeout_add(
        static_cast<unsigned>(std::max<gint64>(0, static_cast<gint64>(kPingEveryMs) - waited_ms)),
        OnPingTime, watch);
  }
  watch->Answered(process);
  watch->TellAsked();
}

}  // namespace tavern::gtk
