#include "gtk/page/process_watch/process_life_cycle.h"

#include <glibmm/main.h>

#include <algorithm>
#include <deque>
#include <utility>

#include "gtk/page/process_watch/page_memory_watch.h"

namespace tavern::gtk {
namespace {

struct Reload {
  ProcessLifeCycle* page;
  WebKitWebView* view;
  std::string address;
};

// The reloads waiting, in the order their processes' ends were heard.
std::deque<Reload>& WaitingReloads() {
  static std::deque<Reload> waiting;
  return waiting;
}

// The page whose reload is under way; null for none.
ProcessLifeCycle* reloading = nullptr;
bool next_reload_planned = false;

}  // namespace

ProcessLifeCycle::ProcessLifeCycle(WebKitWebView* view, Events events)
    : view_(view), events_(std::move(events)) {
  // Before the watch's own handler: the watch still knows the process then.
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnTerminated), this);
  const auto say_status_text = [this] {
    if (events_.say_status_text) events_.say_status_text();
  };
  watch_ = std::make_unique<ResponsivenessWatch>(
      view_,
      [this](bool responsive) {
        if (events_.responsiveness_changed) events_.responsiveness_changed(responsive);
      },
      say_status_text, say_status_text);
}

ProcessLifeCycle::~ProcessLifeCycle() {
  g_signal_handlers_disconnect_by_data(view_, this);
  std::erase_if(WaitingReloads(), [this](const Reload& reload) { return reload.page == this; });
  if (reloading == this) {
    reloading = nullptr;
    StartNextReload();
  }
  // The watch goes first: the status bar still says this page's hang.
  const bool hung = !watch_->responsive();
  watch_.reset();
  if (hung) ResponsivenessWatch::EndHungProcess(view_);
}

void ProcessLifeCycle::Refresh(const std::string& address, std::function<void()> reload) {
  watch_->Ask([this, address, reload = std::move(reload)](bool responsive) {
    if (responsive) {
      reload();
      return;
    }
    restart_address_ = address;
    if (!restart_address_.empty()) ResponsivenessWatch::EndHungProcess(view_);
  });
}

std::string ProcessLifeCycle::ViewUri() const {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri != nullptr ? uri : "";
}

void ProcessLifeCycle::LoadAgainWhenIdle(const std::string& address) {
  WaitingReloads().push_back(Reload{this, view_, address});
  StartNextReload();
}

void ProcessLifeCycle::StartNextReload() {
  if (reloading != nullptr || next_reload_planned || WaitingReloads().empty()) return;
  next_reload_planned = true;
  // The view forgets its address with its process; not inside the engine's
  // signal, it loads it again in a new one.
  Glib::signal_idle().connect_once([] {
    next_reload_planned = false;
    std::deque<Reload>& waiting = WaitingReloads();
    if (reloading != nullptr || waiting.empty()) return;
    auto next = std::find_if(waiting.begin(), waiting.end(), [](const Reload& reload) {
      return gtk_widget_get_mapped(GTK_WIDGET(reload.view));
    });
    if (next == waiting.end()) next = waiting.begin();
    const Reload reload = *next;
    waiting.erase(next);
    ProcessLifeCycle* page = reload.page;
    reloading = page;
    page->reload_changed_ =
        g_signal_connect(page->view_, "load-changed", G_CALLBACK(OnReloadChanged), page);
    page->reload_failed_ =
        g_signal_connect(page->view_, "load-failed", G_CALLBACK(OnReloadFailed), page);
    if (page->events_.load_again) page->events_.load_again(reload.address);
  });
}

void ProcessLifeCycle::ReloadDone() {
  ProcessLifeCycle* page = std::exchange(reloading, nullptr);
  if (page == nullptr) return;
  g_signal_handler_disconnect(page->view_, page->reload_changed_);
  g_signal_handler_disconnect(page->view_, page->reload_failed_);
  page->reload_changed_ = page->reload_failed_ = 0;
  StartNextReload();
}

void ProcessLifeCycle::OnReloadChanged(WebKitWebView* /*view*/, WebKitLoadEvent event,
                                       gpointer data) {
  if (data == reloading && (event == WEBKIT_LOAD_COMMITTED || event == WEBKIT_LOAD_FINISHED)) {
    ReloadDone();
  }
}

gboolean ProcessLifeCycle::OnReloadFailed(WebKitWebView* /*view*/, WebKitLoadEvent /*event*/,
                                          gchar* /*uri*/, GError* /*error*/, gpointer data) {
  if (data == reloading) ReloadDone();
  return FALSE;
}

void ProcessLifeCycle::OnTerminated(WebKitWebView* /*view*/,
                                    WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<ProcessLifeCycle*>(data);
  // A reload whose new process ended too is over.
  if (reloading == self) ReloadDone();
  if (!self->restart_address_.empty()) {
    if (self->events_.ended_for_refresh) self->events_.ended_for_refresh();
    self->LoadAgainWhenIdle(std::exchange(self->restart_address_, {}));
    return;
  }
  std::string address = self->ViewUri();
  if (self->watch_->EndedForHang()) {
    // Another page of its process hung and the program ended the process:
    // this page did nothing wrong and comes back by itself, at the address
    // it had before, should the view have forgotten it already.
    if (address.empty()) address = self->watch_->address_at_end();
    if (!address.empty()) self->LoadAgainWhenIdle(address);
    return;
  }
  if (address.empty()) return;
  // The memory watch ends a process with a signal: the engine hears a crash.
  if (reason == WEBKIT_WEB_PROCESS_CRASHED && PageMemoryWatch::EndedOneLately()) {
    reason = WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
  }
  if (self->events_.ended) self->events_.ended(address, reason);
}

}  // namespace tavern::gtk
