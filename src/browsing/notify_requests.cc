/*
 * Handles the notification events of the main window's pages. Each handler first finds the web
 * view that raised the event, and returns early when there is none. A site's origin key names its
 * entry in NotifySites. A request either shows the page's question or answers from the decision.
 * An answer is kept and passed on to the other pages that Keep returns. Taking an answer back
 * turns an allowance into a kept refusal and forgets a refusal. A load end tells the permissions
 * that the page has moved on.
 */
#include "browsing/notify_requests.h"

#include <optional>

#include "text/shown_host.h"
#include "text/site_origin.h"

namespace tavern {
namespace {

// The web view that raised the event being handled; nullopt for another source.
std::optional<ComponentRef> EventPage(BrowserWindow& window) {
  const EventSource source = window.platform().CurrentEventSource();
  // An event whose source names a web view that Get no longer finds counts as having no page.
  if (source.kind != ComponentKind::kWebView ||
      window.platform().Get<WebView>(source.ref) == nullptr) {
    return std::nullopt;
  }
  return source.ref;
}

}  // namespace

// The shown host comes first, followed by the fixed question text.
std::string NotifyQuestion(const std::string& shown_host) { return shown_host + " 想向你发送通知"; }

HandlerResult OnPageNotifyRequest(BrowserWindow& window, const std::string& address) {
  const std::optional<ComponentRef> page = EventPage(window);
  const std::optional<SiteOrigin> origin = OriginOf(address);
  // A page being closed has left the list: nobody would see its question.
  if (!page || !origin || !window.state().BrowserBoxes.IndexOf(*page)) return false;
  const SitePermissions::Decision decision =
      window.state().NotifySites.Request(*page, origin->Key());
  // The question is shown only when the decision says to ask; either way, the handler returns the
  // decision's answer.
  if (decision.ask) {
    window.platform().Get<WebView>(*page)->AskToNotify(NotifyQuestion(ShownHost(origin->host)));
  }
  return decision.answer;
}

void OnPageNotifyAnswer(BrowserWindow& window, bool allowed) {
  const std::optional<ComponentRef> page = EventPage(window);
  if (!page) return;
  SitePermissions& sites = window.state().NotifySites;
  std::optional<std::string> key = sites.Asking(*page);
  if (!key) {
    // A question answered while its page starts to move on: the site it
    // names is still the page's.
    const std::optional<SiteOrigin> origin = OriginOf(window.platform().Get<WebView>(*page)->url());
    if (!origin) return;
    key = origin->Key();
  }
  // The answering page is answered first. The loop below skips it, so it is not answered twice,
  // and skips views that no longer exist.
  window.platform().Get<WebView>(*page)->AnswerToNotify(allowed);
  for (const ComponentRef asked : sites.Keep(window.platform(), *key, allowed)) {
    auto* view = window.platform().Get<WebView>(asked);
    if (asked != *page && view != nullptr) view->AnswerToNotify(allowed);
  }
}

void OnPageNotificationClicked(BrowserWindow& window) {
  const std::optional<ComponentRef> page = EventPage(window);
  if (!page) return;
  const std::optional<int> tab = window.state().BrowserBoxes.IndexOf(*page);
  if (!tab) return;
  // The tab is switched only when it differs, and then the window is brought forward.
  if (window.tab_strip().CurrentTab() != *tab) window.tab_strip().SetCurrentTab(*tab);
  window.platform().PresentWindow(window.window_id());
}

void OnPageNotifyAnswerTakenBack(BrowserWindow& window) {
  const std::optional<ComponentRef> page = EventPage(window);
  if (!page) return;
  const std::optional<SiteOrigin> origin = OriginOf(window.platform().Get<WebView>(*page)->url());
  if (!origin) return;
  SitePermissions& sites = window.state().NotifySites;
  const std::string key = origin->Key();
  const std::optional<bool> kept = sites.AnswerFor(key);
  // With no kept answer for the site, nothing changes.
  if (kept == true) {
    sites.Keep(window.platform(), key, false);
  } else if (kept == false) {
    sites.Forget(window.platform(), key);
  }
}

void OnPageNotifyLoadEnds(BrowserWindow& window) {
  if (const std::optional<ComponentRef> page = EventPage(window)) {
    // Called for the page that raised the event, and only when there is one.
    window.state().NotifySites.PageMovesOn(*page);
  }
}

}  // namespace tavern
