#pragma once

#include "browsing/session_keeper.h"
#include "components/window_events.h"

namespace tavern {

// The main window's events on their way to its handlers, heard by the
// session on the way back: after each event that may change what the
// session keeps (the tabs, the shown tab, a page's address, history or
// typed text), the keeper is told, so that no handler has to remember it.
// The events that cannot change it are listed here as well, each saying
// why, so that every event of the window passes through one place.
class SessionHeardEvents : public WindowEvents {
 public:
  SessionHeardEvents(WindowEvents& handlers, SessionKeeper& session)
      : handlers_(handlers), session_(session) {}

  void OnCreated(int32_t window_id) override;
  void OnSizeChanged(int32_t window_id) override;
  void OnClosing(int32_t window_id) override;
  void OnDestroyed(int32_t window_id) override;
  void OnCharInput(const std::string& component, int character) override;
  void OnTextChange(const std::string& component) override;
  void OnSuggestionKey(const std::string& component, SuggestionKey key) override;
  void OnSuggestionClicked(const std::string& component, int index) override;
  void OnButtonClicked(const std::string& component) override;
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
  void OnSessionStateChange(const std::string& component) override;
  HandlerResult OnNewWindow(const std::string& component, const std::string& address) override;
  HandlerResult OnNotifyRequest(const std::string& component, const std::string& address) override;
  void OnNotifyAnswer(const std::string& component, bool allowed) override;
  void OnNotificationClicked(const std::string& component) override;
  void OnNotifyAnswerTakenBack(const std::string& component) override;

 private:
  WindowEvents& handlers_;
  SessionKeeper& session_;
};

}  // namespace tavern
