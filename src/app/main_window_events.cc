/*
 * Routes the main window's events to the browsing handlers, one call per event. The window exists
 * only between OnCreated, which binds it and opens its first pages, and OnDestroyed, which drops
 * it. Every other handler first asks window() and does nothing without it. Most handlers also act
 * only when the event names the component they serve: the address box, status bar, tab strip,
 * toolbar or page template.
 */
#include "app/main_window_events.h"

#include "app/home_page.h"
#include "browsing/address_box.h"
#include "browsing/commands.h"
#include "browsing/download_list.h"
#include "browsing/fatal_error.h"
#include "browsing/key_commands.h"
#include "browsing/main_window_definition.h"
#include "browsing/notify_requests.h"
#include "browsing/open_page.h"
#include "browsing/page_layout.h"
#include "browsing/page_visits.h"
#include "browsing/session_restore.h"
#include "browsing/tab_closing.h"
#include "browsing/web_view_events.h"

namespace tavern {

// The order matters: bind, then the home page, then the restored or offered pages behind it, then
// page sleep over all of them.
void MainWindowEvents::OnCreated(int32_t window_id) {
  window_ = BrowserWindow::Bind(platform_, state_, window_id);
  // A failed bind is reported through FatalError with the main window's load-failed message.
  if (!window_) FatalError(platform_, std::nullopt, kMainWindowLoadFailedMessage);
  // LoadHomePage replaces the browser list with a new one before it opens the home page, so
  // restored pages join a fresh list.
  LoadHomePage(*window_);
  // The pages of runs that ended unplanned come back behind the home page,
  // and are kept again at once: their files are gone.
  // After a normal end, the pages it left are offered instead.
  if (RestorePages(*window_, session_.TakeEnded()) > 0) {
    // WriteNow rather than Changed, so the restored pages reach the file without waiting.
    session_.WriteNow();
  } else if (std::optional<SessionRecord> previous = session_.Previous()) {
    // Previous is asked only when nothing came back, so one start never both restores and offers
    // pages.
    OfferPreviousPages(*window_, std::move(*previous));
  }
  window_->page_sleep.Start(*window_, state_.SleepMinutes);
}

void MainWindowEvents::OnSizeChanged(int32_t /*window_id*/) {
  // Size events with no bound window have nothing to fit and are dropped.
  if (auto* w = window()) FitLayout(*w);
}

// After this, window() is null, and every handler here does nothing or returns its default.
void MainWindowEvents::OnDestroyed(int32_t /*window_id*/) { window_.reset(); }

void MainWindowEvents::OnCharInput(const std::string& component, int character) {
  // Each address-box handler passes its event on only when the component is the address box.
  if (auto* w = window(); w && component == kAddressBoxName) OpenTypedAddress(*w, character);
}

void MainWindowEvents::OnTextChange(const std::string& component) {
  if (auto* w = window(); w && component == kAddressBoxName) OnAddressTyped(*w);
}

void MainWindowEvents::OnSuggestionKey(const std::string& component, SuggestionKey key) {
  if (auto* w = window(); w && component == kAddressBoxName) OnAddressSuggestionKey(*w, key);
}

void MainWindowEvents::OnSuggestionClicked(const std::string& component, int index) {
  if (auto* w = window(); w && component == kAddressBoxName) OnAddressSuggestionClicked(*w, index);
}

void MainWindowEvents::OnNoticeClicked(const std::string& component) {
  if (auto* w = window(); w && component == kStatusBarName) {
    OnStatusNoticeClicked(*w);
    // Downloads may be null. The download list is told after the status bar's own handler has run,
    // with the window id and the notice as read at that point.
    if (state_.Downloads != nullptr) {
      state_.Downloads->OnNoticeClicked(w->window_id(), w->status_bar().Notice());
    }
  }
}

void MainWindowEvents::OnCurrentTabChanged(const std::string& component) {
  if (auto* w = window(); w && component == kTabStripName) ShowCurrentPage(*w);
}

void MainWindowEvents::OnTabRightClicked(const std::string& component, int index) {
  if (auto* w = window(); w && component == kTabStripName) ShowTabMenu(*w, index);
}

void MainWindowEvents::OnTabMiddleClicked(const std::string& component, int index) {
  if (auto* w = window(); w && component == kTabStripName) CloseClickedTab(*w, index);
}

void MainWindowEvents::OnLinkDropped(const std::string& component, const std::string& address) {
  if (auto* w = window(); w && component == kTabStripName) OpenPage(*w, address);
}

void MainWindowEvents::OnToolbarButtonClicked(const std::string& component, int index) {
  if (auto* w = window(); w && component == kToolbarName) RunToolbarButton(*w, index);
}

void MainWindowEvents::OnToolbarDropDown(const std::string& component, int index, Point below) {
  if (auto* w = window(); w && component == kToolbarName) {
    // The point below the button places the text-size menu, and index says which button it was.
    ShowTextSizeMenu(*w, index, below.x, below.y);
  }
}

void MainWindowEvents::OnMenuItemSelected(int item) {
  const auto& menu = MainWindowDefinition().menu;
  // item indexes MainWindowDefinition's menu, and an index outside it is dropped before the window
  // is looked at.
  if (item < 0 || item >= static_cast<int>(menu.size())) return;
  if (auto* w = window()) {
    // The entry's stored command is cast to MenuCommand for RunMenuCommand.
    RunMenuCommand(*w, static_cast<MenuCommand>(menu[static_cast<std::size_t>(item)].command));
  }
}

bool MainWindowEvents::OnKeyDown(const std::string& focus, WindowKey key, KeyOffer offer) {
  auto* w = window();
  // Without a window the key counts as unused and gives false, as it does when RunKeyCommand
  // declines it.
  return w != nullptr && RunKeyCommand(*w, focus, key, offer);
}

HandlerResult MainWindowEvents::OnBeforeNavigate(const std::string& component,
                                                 const std::string& address) {
  if (auto* w = window(); w && component == kPageTemplateName) {
    // In the page template, every navigation first runs OnPageNotifyLoadEnds and is then judged by
    // OnPageBeforeNavigate.
    OnPageNotifyLoadEnds(*w);
    return OnPageBeforeNavigate(*w, address);
  }
  // When nothing matches, this gives an empty result, where OnNewWindow and OnNotifyRequest give
  // false.
  return std::nullopt;
}

void MainWindowEvents::OnLoadCommitted(const std::string& component, const std::string& address) {
  if (auto* w = window(); w && component == kPageTemplateName) OnPageLoadCommitted(*w, address);
}

void MainWindowEvents::OnProgressChange(const std::string& component, int percent) {
  if (auto* w = window(); w && component == kPageTemplateName) OnPageProgressChange(*w, percent);
}

void MainWindowEvents::OnDocumentComplete(const std::string& component,
                                          const std::string& address) {
  if (auto* w = window(); w && component == kPageTemplateName) OnPageDocumentComplete(*w, address);
}

void MainWindowEvents::OnStatusTextChange(const std::string& component, const std::string& text) {
  if (auto* w = window(); w && component == kPageTemplateName) OnPageStatusTextChange(*w, text);
}

void MainWindowEvents::OnTitleChange(const std::string& component, const std::string& title) {
  if (auto* w = window(); w && component == kPageTemplateName) {
    OnPageTitleChange(*w, title);
    // The same title then goes to KeepPageTitle, after the shown page has it.
    KeepPageTitle(*w, title);
  }
}

void MainWindowEvents::OnCommandStateChange(const std::string& component, int command,
                                            bool enabled) {
  if (auto* w = window(); w && component == kPageTemplateName) {
    OnPageCommandStateChange(*w, command, enabled);
  }
}

HandlerResult MainWindowEvents::OnNewWindow(const std::string& component,
                                            const std::string& address) {
  if (auto* w = window(); w && component == kPageTemplateName) {
    return OnPageNewWindow(*w, address);
  }
  // No window or another component gives false.
  return false;
}

HandlerResult MainWindowEvents::OnNotifyRequest(const std::string& component,
                                                const std::string& address) {
  if (auto* w = window(); w && component == kPageTemplateName) {
    return OnPageNotifyRequest(*w, address);
  }
  return false;
}

void MainWindowEvents::OnNotifyAnswer(const std::string& component, bool allowed) {
  if (auto* w = window(); w && component == kPageTemplateName) OnPageNotifyAnswer(*w, allowed);
}

void MainWindowEvents::OnNotificationClicked(const std::string& component) {
  if (auto* w = window(); w && component == kPageTemplateName) OnPageNotificationClicked(*w);
}

void MainWindowEvents::OnNotifyAnswerTakenBack(const std::string& component) {
  if (auto* w = window(); w && component == kPageTemplateName) OnPageNotifyAnswerTakenBack(*w);
}

}  // namespace tavern
