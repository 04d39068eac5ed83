#pragma once

#include <string>

#include "browsing/browser_window.h"
#include "components/window_events.h"

namespace tavern {

// Handlers of a page's notifications: its request, the member's answer,
// a click on one of them and the answer taken back. Each works on the web
// view that raised the event.

// The question a page of `shown_host` asks the member.
std::string NotifyQuestion(const std::string& shown_host);
// A page at `address` asks to notify: the kept answer for its site, else
// its question over the page (once per load) and the request left waiting.
// A page of no http or https site is refused.
HandlerResult OnPageNotifyRequest(BrowserWindow& window, const std::string& address);
// The member answered the page's question: kept for its site, and given to
// every page that asked for it.
void OnPageNotifyAnswer(BrowserWindow& window, bool allowed);
// A click on one of the page's notifications shows its tab and brings the
// window forward, while the page is open.
void OnPageNotificationClicked(BrowserWindow& window);
// The member takes back the answer for the page's site: an allowed site is
// refused from now on, a refused one is asked again.
void OnPageNotifyAnswerTakenBack(BrowserWindow& window);
// The page moves on: the question of its former load is gone.
void OnPageNotifyLoadEnds(BrowserWindow& window);

}  // namespace tavern
