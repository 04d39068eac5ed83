/*
 * Declares the main window's event handlers. They hold references to the platform, the shared
 * state and the session keeper, and an optional BrowserWindow that is filled in OnCreated and
 * emptied in OnDestroyed. Every handler reaches the window through window(), which is null outside
 * that span.
 */
#pragma once

#include <optional>

#include "browsing/browser_window.h"
#include "browsing/session_keeper.h"
#include "browsing/shared_state.h"
#include "components/window_events.h"
#include "components/window_platform.h"

namespace tavern {

// The handlers bound to the main window's events. The session hears them
// on their way (SessionHeardEvents); of it, these only bring back the pages
// of runs that ended unplanned.
class MainWindowEvents : public WindowEvents {
 public:
  // The three references are stored, not owned, so platform, state and session must outlive this
  // object.
  MainWindowEvents(WindowPlatform& platform, SharedState& state, SessionKeeper& session)
      : platform_(platform), state_(state), session_(session) {}

  // Until this has run, window() is null and the other handlers return early.
  void OnCreated(int32_t window_id) override;
  void OnSizeChanged(int32_t window_id) override;
  void OnDestroyed(int32_t window_id) override;
  void OnCharInput(const std::string& component, int character) override;
  void OnTextChange(const std::string& component) override;
  void OnSuggestionKey(const std::string& component, SuggestionKey key) override;
  void OnSuggestionClicked(const std::string& component, int index) override;
  void OnNoticeClicked(const std::string& component) override;
  void OnCurrentTabChanged(const std::string& component) override;
  void OnTabRightClicked(const std::string& component, int index) override;
  void OnTabMiddleClicked(const std::string& component, int index) override;
  void OnLinkDropped(const std::string& component, const std::string& address) override;
  void OnToolbarButtonClicked(const std::string& component, int index) override;
  void OnToolbarDropDown(const std::string& component, int index, Point below) override;
  void OnMenuItemSelected(int item) override;
  bool OnKeyDown(const std::string& focus, WindowKey key, KeyOffer offer) override;
  HandlerResult OnBeforeNavigate(const std::string& component, const std::string& address) override;
  void OnLoadCommitted(const std::string& component, const std::string& address) override;
  void OnProgressChange(const std::string& component, int percent) override;
  void OnDocumentComplete(const std::string& component, const std::string& address) override;
  void OnStatusTextChange(const std::string& component, const std::string& text) override;
  void OnTitleChange(const std::string& component, const std::string& title) override;
  void OnCommandStateChange(const std::string& component, int command, bool enabled) override;
  HandlerResult OnNewWindow(const std::string& component, const std::string& address) override;
  HandlerResult OnNotifyRequest(const std::string& component, const std::string& address) override;
  void OnNotifyAnswer(const std::string& component, bool allowed) override;
  void OnNotificationClicked(const std::string& component) override;
  void OnNotifyAnswerTakenBack(const std::string& component) override;

  // The window's handlers' view of it, while it exists.
  BrowserWindow* window() { return window_ ? &*window_ : nullptr; }

 private:
  WindowPlatform& platform_;
  // Shared with other code: OnCreated reads SleepMinutes from it, and OnNoticeClicked reads
  // Downloads.
  SharedState& state_;
  // Used only in OnCreated, to take the ended pages, write them at once, or read the previous
  // record.
  SessionKeeper& session_;
  // Empty before OnCreated and after OnDestroyed, and filled by BrowserWindow::Bind.
  std::optional<BrowserWindow> window_;
};

}  // namespace tavern
