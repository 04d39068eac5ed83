/*
 * Feeds the history from web view events. A committed load adds a visit and records, per view, the
 * committed address. KeepPageTitle then stores a title only while that view still shows that
 * address. Events from anything other than a web view are ignored.
 */
#include "browsing/page_visits.h"

namespace tavern {

void OnPageLoadCommitted(BrowserWindow& window, const std::string& address) {
  const EventSource source = window.platform().CurrentEventSource();
  if (source.kind != ComponentKind::kWebView) return;
  window.committed_addresses[source.ref] = address;
  window.state().Visited.Visit(address, WallClockSeconds());
}

void KeepPageTitle(BrowserWindow& window, const std::string& title) {
  const EventSource source = window.platform().CurrentEventSource();
  if (source.kind != ComponentKind::kWebView) return;
  const auto committed = window.committed_addresses.find(source.ref);
  const WebView* view = window.platform().Get<WebView>(source.ref);
  // An error page shows the address that failed, never the one committed.
  if (committed == window.committed_addresses.end() || view == nullptr ||
      view->url() != committed->second) {
    return;
  }
  window.state().Visited.Retitle(committed->second, title);
}

}  // namespace tavern
