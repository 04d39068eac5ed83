#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

#include "gtk/page/process_watch/could_run_clock.h"

namespace tavern::gtk {

// What a page's status text reads while its web process does not answer.
inline constexpr const char* kUnresponsivePageText = "页面无响应";

// Follows whether the web process of a view answers. Two sources tell: the
// engine, which notices input left unanswered, and a ping of our own that
// the page-process module answers from the thread that runs the page's
// scripts. Only the view on screen is pinged, every kPingEveryMs; a ping
// left unanswered for kAnswerWithinMs means hung. That time counts from when
// the process's main thread could run: on a busy machine the time it waits
// for a processor is left out, so a page that only waits its turn is not
// hung, while one that is stopped or blocked is (CouldRunClock). One that
// spins is said hung sooner: once the ping has waited kAnswerWithinMs on
// the wall clock while the thread spent kSpinningMs of it on a processor,
// which a page that waits its turn needs only to answer; a question (刷新)
// then still waits for the ping's own deadline before the process ends.
// The engine's word is believed only when the same holds over its last
// kAnswerWithinMs. Either way a hang stays
// until a ping sent since it began is answered or the process ends,
// whatever the engine says meanwhile (it takes its word back when the view
// is hidden and shown).
// A hang belongs to the process: every view of that process is hung.
class ResponsivenessWatch {
 public:
  static constexpr unsigned kPingEveryMs = 1500;
  static constexpr unsigned kAnswerWithinMs = 3000;
  static constexpr unsigned kSpinningMs = 200;

  // `changed` hears when the view's process stops or starts answering;
  // `shown_while_hung` when the view comes on screen while it does not
  // answer; `shown_after_hang` when it comes on screen, answering, after a
  // view on screen said that its own process hung.
  ResponsivenessWatch(WebKitWebView* view, std::function<void(bool responsive)> changed,
                      std::function<void()> shown_while_hung,
                      std::function<void()> shown_after_hang);
  ~ResponsivenessWatch();
  ResponsivenessWatch(const ResponsivenessWatch&) = delete;
  ResponsivenessWatch& operator=(const ResponsivenessWatch&) = delete;

  // Whether the view's process is known to answer (not known to be hung).
  bool responsive() const;
  // While the view's page waits for the member to answer its dialog, its
  // process answers nothing: it is not asked, and what it was asked is dropped.
  void SetWaitingForMember(bool waiting);
  // Tells `answered` whether the process answers now: at once when it is
  // known to hang or the view has no page, else by the ping under way or a
  // new one (answered, or overdue after kAnswerWithinMs of could-run time),
  // on screen or not.
  // A later question replaces one still waiting; none is told once the
  // process has ended.
  void Ask(std::function<void(bool responsive)> answered);

  // Ends the web process of `view`, which hangs.
  static void EndHungProcess(WebKitWebView* view);
  // While the view hears that its process ended: whether EndHungProcess
  // ended it (through this view or another page of the process).
  bool EndedForHang() const;
  // The view's address when EndHungProcess ended its process; empty if it did not.
  const std::string& address_at_end() const { return address_at_end_; }

 private:
  // Tells `changed_` when responsive() is no longer what it last told.
  void Update();
  // Updates every view of `process`.
  static void UpdateProcess(guint64 process);
  // Pings the view's process unless a ping is under way; on screen only.
  void SendPing();
  // Pings the view's process now: false when the view has no page to ask.
  bool Ping();
  // Tells the waiting question, if any, what is known now.
  void TellAsked();
  void ArmDeadline(unsigned milliseconds);
  // What is left of the ping's kAnswerWithinMs, counted while its process could run.
  unsigned RemainingMs() const;
  // The main threads the ping waits on: its process's, or, while the view's
  // process has not named itself, those of every page process not named.
  std::vector<pid_t> ThreadsToWatch() const;
  // Whether the view's process could run for kAnswerWithinMs before now,
  // as the engine's word that it does not answer needs.
  bool CouldRunLately() const;
  void StopTimers();
  void CancelPing();
  // Whether the ping under way has waited kAnswerWithinMs on the wall clock
  // while its thread spent kSpinningMs on a processor.
  bool Spinning() const;
  // The ping went unanswered for too long: for its whole deadline or, short
  // of it, while the page spun.
  void Overdue(bool deadline_passed);
  // Whether the answer of the ping that went, from `process`, may predate
  // a hang said since: it then ends nothing.
  bool Stale(guint64 process) const;
  void Answered(guint64 process);
  void ProcessEnded();

  static void OnEngineChanged(GObject* view, GParamSpec* property, gpointer data);
  static void OnMapped(GtkWidget* view, gpointer data);
  static void OnUnmapped(GtkWidget* view, gpointer data);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static void OnTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                           gpointer data);
  static gboolean OnPingTime(gpointer data);
  static gboolean OnDeadline(gpointer data);
  static gboolean OnDeadlinePassed(gpointer data);
  static gboolean OnShownAfterHang(gpointer data);
  static void OnPingAnswered(GObject* view, GAsyncResult* result, gpointer data);

  WebKitWebView* view_;
  std::function<void(bool responsive)> changed_;
  std::function<void()> shown_while_hung_;
  std::function<void()> shown_after_hang_;
  // The view's process as its last answer named it; 0 before any.
  guint64 process_ = 0;
  // The scheme and host the view showed at that answer.
  std::string answered_origin_;
  std::string address_at_end_;
  // The engine said the process does not answer, and no ping has been
  // answered since.
  bool engine_unresponsive_ = false;
  // When the engine last said so.
  gint64 engine_said_hung_ = 0;
  // Whether this view's own ping went unanswered (its process unknown).
  bool overdue_ = false;
  // Whether that was said of a page that spun, before its deadline passed.
  bool said_spinning_ = false;
  // Whether the deadline of the ping under way has passed.
  bool deadline_passed_ = false;
  // When the ping that went unanswered went.
  gint64 overdue_ping_sent_ = 0;
  bool told_responsive_ = true;
  bool waiting_for_member_ = false;
  // The ping waiting for its answer, if any, and when it went.
  GCancellable* ping_ = nullptr;
  gint64 ping_sent_ = 0;
  // From when the ping under way (or the last) went, and the one before.
  CouldRunClock clock_;
  CouldRunClock previous_clock_;
  guint next_ping_ = 0;
  guint deadline_ = 0;
  guint after_hang_ = 0;
  // The question that waits for a ping's answer or its deadline.
  std::function<void(bool responsive)> asked_;
};

}  // namespace tavern::gtk
