#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

#include "gtk/page/process_watch/responsiveness_watch.h"

namespace tavern::gtk {

// The life of a page's engine process as the page sees it: the hang watch
// on it, its end when the page is refreshed while hung, and what the page
// does once it has ended. The page's own signals come first: make it after
// the page has connected to its view.
class ProcessLifeCycle {
 public:
  struct Events {
    // The process stopped or started answering.
    std::function<void(bool responsive)> responsiveness_changed;
    // The page came on screen and should say its status text again.
    std::function<void()> say_status_text;
    // The process that a refresh ended is gone; the page loads again next.
    std::function<void()> ended_for_refresh;
    // Load `address` again, in a new process (never inside the engine's signal).
    std::function<void(const std::string& address)> load_again;
    // The process ended by itself (crash, memory) while the page showed `address`.
    std::function<void(const std::string& address, WebKitWebProcessTerminationReason reason)> ended;
  };

  ProcessLifeCycle(WebKitWebView* view, Events events);
  // A process busy in a script would not hear that its page is gone: a hung
  // one is ended.
  ~ProcessLifeCycle();
  ProcessLifeCycle(const ProcessLifeCycle&) = delete;
  ProcessLifeCycle& operator=(const ProcessLifeCycle&) = delete;

  // Whether the process is known to answer.
  bool responsive() const { return watch_->responsive(); }
  // The page waits (or no longer waits) for the member to answer its dialog.
  void SetWaitingForMember(bool waiting) { watch_->SetWaitingForMember(waiting); }
  // For a refresh: asks the process first (a hang may not be known yet, or
  // no longer shown). When it answers, `reload` runs; when it does not, it
  // is ended and the page loads `address` again once it has gone.
  void Refresh(const std::string& address, std::function<void()> reload);

 private:
  static void OnTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                           gpointer data);
  std::string ViewUri() const;
  // Pages whose process ended load again one at a time, the ones on screen
  // first: two pages that start their first loads into one new process
  // together can leave one of them before its first request for good.
  void LoadAgainWhenIdle(const std::string& address);
  // Starts the next waiting reload unless one is under way.
  static void StartNextReload();
  // The reload under way is past its start (committed, finished or failed).
  static void ReloadDone();
  static void OnReloadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static gboolean OnReloadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* uri,
                                 GError* error, gpointer data);

  WebKitWebView* const view_;
  const Events events_;
  // The address to load again once the process that Refresh ends has
  // gone; empty when none is being ended.
  std::string restart_address_;
  // The signal handlers that follow this page's reload while it is under way.
  gulong reload_changed_ = 0;
  gulong reload_failed_ = 0;
  std::unique_ptr<ResponsivenessWatch> watch_;
};

}  // namespace tavern::gtk
