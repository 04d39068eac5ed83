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

}  // namespace

PageProcesses::~PageProcesses() {
  for (Process& process : processes_) {
    for (WebKitWebView* view : process.views) g_signal_handlers_disconnect_by_data(view, this);
  }
  if (ahead_ != nullptr) DropPageView(ahead_);
}

void PageProcesses::StartAhead() {
  if (ahead_ != nullptr) return;
  ahead_ = NewPageView();
  StartWebProcess(ahead_);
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
  } else if (ahead_ != nullptr) {
    view = std::exchange(ahead_, nullptr);
  } else {
    view = NewPageView();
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

void PageProcesses::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event == WEBKIT_LOAD_COMMITTED) static_cast<PageProcesses*>(data)->Follow(view);
}

void PageProcesses::OnDestroy(GtkWidget* view, gpointer data) {
  auto* processes = static_cast<PageProcesses*>(data);
  g_signal_handlers_disconnect_by_data(view, processes);
  processes->Forget(WEBKIT_WEB_VIEW(view));
}

}  // namespace tavern::gtk
