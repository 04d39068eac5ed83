#include "gtk/page/processes/page_processes.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <utility>

#include "gtk/page/processes/page_view.h"
#include "text/site_key.h"

namespace tavern::gtk {
namespace {

std::string RegistrableDomain(std::string_view host) {
  const std::string name(host);
  const char* domain = soup_tld_get_base_domain(name.c_str(), nullptr);
  return domain != nullptr ? domain : "";
}

// The site of `address` for the engine: scheme and registrable domain.
std::string PageSite(std::string_view address) { return SiteKey(address, RegistrableDomain); }

std::string ViewSite(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  return PageSite(uri != nullptr ? uri : "");
}

// Spares whose process ended unused, one after the other, before no more
// are made until a page starts a process: where page processes cannot
// live, spares would otherwise start and end without end.
constexpr int kSparesLostInARow = 2;

}  // namespace

PageProcesses::~PageProcesses() {
  if (idle_source_ != 0) g_source_remove(idle_source_);
  for (Process& process : processes_) {
    for (WebKitWebView* view : process.views) g_signal_handlers_disconnect_by_data(view, this);
  }
  for (WebKitWebView* view : {spare_, ended_spare_}) {
    if (view == nullptr) continue;
    g_signal_handlers_disconnect_by_data(view, this);
    DropPageView(view);
  }
}

void PageProcesses::StartAhead() {
  keeps_spare_ = true;
  if (spare_ == nullptr) MakeSpare();
}

WebKitWebView* PageProcesses::ViewFor(std::string_view address) {
  const std::string site = PageSite(address);
  WebKitWebView* view = nullptr;
  Process* joined = nullptr;
  if (!site.empty()) joined = ProcessWithRoom(site);
  // A site typed without a scheme is asked for over http and usually sent
  // on to https: the engine counts both as one site and keeps such a page
  // in the process it starts in.
  if (joined == nullptr && site.starts_with("http://")) {
    joined = ProcessWithRoom("https://" + site.substr(7));
  }
  if (joined != nullptr) {
    view = NewPageView(joined->views.front());
  } else if (spare_ != nullptr) {
    view = TakeSpare();
  } else {
    view = NewPageView();
    spares_lost_ = 0;
    TendSpareWhenIdle();
  }
  if (joined == nullptr) joined = &processes_.emplace_back(Process{site, {}});
  Track(view, *joined);
  return view;
}

PageProcesses::Process* PageProcesses::ProcessWithRoom(const std::string& site) {
  const auto found = std::find_if(processes_.begin(), processes_.end(), [&](const Process& p) {
    return p.site == site && p.views.size() < kMaxPagesPerProcess;
  });
  return found != processes_.end() ? &*found : nullptr;
}

void PageProcesses::Track(WebKitWebView* view, Process& process) {
  process.views.push_back(view);
  g_signal_connect(view, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view, "notify::is-loading", G_CALLBACK(OnLoadingChanged), this);
  g_signal_connect(view, "destroy", G_CALLBACK(OnDestroy), this);
}

void PageProcesses::Follow(WebKitWebView* view) {
  Process* process = ProcessOf(view);
  if (process == nullptr) return;
  std::string site = ViewSite(view);
  if (site == process->site) return;
  if (process->views.size() == 1) {
    // Alone in its process: the engine keeps the process for the new site.
    process->site = std::move(site);
    return;
  }
  std::erase(process->views, view);
  processes_.push_back(Process{std::move(site), {view}});
}

void PageProcesses::Forget(WebKitWebView* view) {
  for (auto it = processes_.begin(); it != processes_.end(); ++it) {
    if (std::erase(it->views, view) == 0) continue;
    if (it->views.empty()) processes_.erase(it);
    // It may have been the last page loading.
    TendSpareWhenIdle();
    return;
  }
}

PageProcesses::Process* PageProcesses::ProcessOf(WebKitWebView* view) {
  for (Process& process : processes_) {
    if (std::find(process.views.begin(), process.views.end(), view) != process.views.end()) {
      return &process;
    }
  }
  return nullptr;
}

void PageProcesses::MakeSpare() {
  spare_ = NewPageView();
  g_signal_connect(spare_, "web-process-terminated", G_CALLBACK(OnSpareTerminated), this);
  StartWebProcess(spare_);
}

WebKitWebView* PageProcesses::TakeSpare() {
  WebKitWebView* view = std::exchange(spare_, nullptr);
  g_signal_handlers_disconnect_by_data(view, this);
  spares_lost_ = 0;
  TendSpareWhenIdle();
  return view;
}

bool PageProcesses::WantsSpare() const {
  return keeps_spare_ && spare_ == nullptr && spares_lost_ < kSparesLostInARow;
}

bool PageProcesses::AnyPageLoading() const {
  return std::any_of(processes_.begin(), processes_.end(), [](const Process& process) {
    return std::any_of(process.views.begin(), process.views.end(), webkit_web_view_is_loading);
  });
}

void PageProcesses::TendSpareWhenIdle() {
  if (idle_source_ != 0) return;
  // The page that took the spare starts its load only after this call: the
  // idle call looks again.
  if (ended_spare_ != nullptr || (WantsSpare() && !AnyPageLoading())) {
    idle_source_ = g_idle_add_full(G_PRIORITY_LOW, OnIdle, this, nullptr);
  }
}

gboolean PageProcesses::OnIdle(gpointer data) {
  auto* processes = static_cast<PageProcesses*>(data);
  processes->idle_source_ = 0;
  if (WebKitWebView* ended = std::exchange(processes->ended_spare_, nullptr)) {
    DropPageView(ended);
  }
  // Otherwise the end of the last load asks again.
  if (processes->WantsSpare() && !processes->AnyPageLoading()) processes->MakeSpare();
  return G_SOURCE_REMOVE;
}

void PageProcesses::OnSpareTerminated(WebKitWebView* view,
                                      WebKitWebProcessTerminationReason /*reason*/, gpointer data) {
  auto* processes = static_cast<PageProcesses*>(data);
  g_signal_handlers_disconnect_by_data(view, processes);
  // No page is given a view whose process has ended; the view itself goes
  // once the engine is done telling of it.
  processes->spare_ = nullptr;
  if (processes->ended_spare_ != nullptr) DropPageView(processes->ended_spare_);
  processes->ended_spare_ = view;
  ++processes->spares_lost_;
  processes->TendSpareWhenIdle();
}

void PageProcesses::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<PageProcesses*>(data)->Follow(view);
}

void PageProcesses::OnLoadingChanged(WebKitWebView* view, GParamSpec* /*property*/, gpointer data) {
  if (!webkit_web_view_is_loading(view)) static_cast<PageProcesses*>(data)->TendSpareWhenIdle();
}

void PageProcesses::OnDestroy(GtkWidget* view, gpointer data) {
  auto* processes = static_cast<PageProcesses*>(data);
  g_signal_handlers_disconnect_by_data(view, processes);
  processes->Forget(WEBKIT_WEB_VIEW(view));
}

}  // namespace tavern::gtk
