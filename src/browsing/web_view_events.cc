#include "browsing/web_view_events.h"

#include <string>

#include "browsing/browser_lookup.h"
#include "browsing/fatal_error.h"
#include "browsing/main_window_definition.h"
#include "browsing/open_page.h"
#include "browsing/page_layout.h"
#include "browsing/tab_caption.h"
#include "text/shown_address.h"

namespace tavern {
namespace {

// The web view that raised the event now being handled; any other kind of
// source is fatal error 5.
ComponentRef EventPage(BrowserWindow& window) {
  const EventSource source = window.platform().CurrentEventSource();
  const bool page = source.kind == ComponentKind::kWebView &&
                    window.platform().Get<WebView>(source.ref) != nullptr;
  if (!page) FatalError(window.platform(), kKindMismatch, kKindMismatchMessage);
  return source.ref;
}

void SetStatusText(BrowserWindow& window, std::string_view text) {
  window.status_bar().SetPartText(kStatusTextPart, text);
}

}  // namespace

HandlerResult OnPageBeforeNavigate(BrowserWindow& window, const std::string& address) {
  const ComponentRef page = EventPage(window);
  if (IsShownPage(window, page)) {
    SetStatusText(window, "正在转向 “" + address + "”");
  }
  return std::nullopt;
}

void OnPageProgressChange(BrowserWindow& window, int percent) {
  const ComponentRef page = EventPage(window);
  if (!IsShownPage(window, page)) return;
  SetStatusText(window, "已经载入 " + std::to_string(percent) + " %");
}

void OnPageDocumentComplete(BrowserWindow& window, const std::string& address) {
  const ComponentRef page = EventPage(window);
  if (!IsShownPage(window, page)) return;
  SetStatusText(window, "准备就绪");
  window.address_box().set_text(ShownAddress(address));
}

void OnPageStatusTextChange(BrowserWindow& window, const std::string& text) {
  const ComponentRef page = EventPage(window);
  if (!IsShownPage(window, page)) return;
  SetStatusText(window, text);
}

void OnPageTitleChange(BrowserWindow& window, const std::string& title) {
  const ComponentRef page = EventPage(window);
  const std::string caption = MakeTabCaption(title);
  // The page's tab is found from its place in the browser list, which
  // closing keeps in step with the strip, so titles land on their own tab.
  const std::optional<int> tab = window.state().BrowserBoxes.IndexOf(page);
  if (tab) window.tab_strip().SetTabCaption(*tab, caption);
}

void OnPageCommandStateChange(BrowserWindow& window, int command, bool enabled) {
  const EventSource source = window.platform().CurrentEventSource();
  if (source.kind == ComponentKind::kWebView && !IsShownPage(window, source.ref)) return;
  SetHistoryControl(window, command, enabled);
}

HandlerResult OnPageNewWindow(BrowserWindow& window, const std::string& address) {
  const ComponentRef page = EventPage(window);
  // A page being closed has left the list already: it opens nothing.
  const bool listed = window.state().BrowserBoxes.IndexOf(page).has_value();
  if (listed && window.new_windows.TryTake(page, window.platform().NowMilliseconds())) {
    OpenPage(window, address);
  }
  return false;
}

}  // namespace tavern
