#include "app/session_heard_events.h"

namespace tavern {

// Told after every event below unless the event says why not. Telling the
// keeper costs little: it gathers the session once a while after the last
// change, and writes only bytes that differ.

void SessionHeardEvents::OnCreated(int32_t window_id) {
  handlers_.OnCreated(window_id);
  session_.Changed();
}

void SessionHeardEvents::OnSizeChanged(int32_t window_id) {
  // Sizes are not kept.
  handlers_.OnSizeChanged(window_id);
}

void SessionHeardEvents::OnClosing(int32_t window_id) {
  handlers_.OnClosing(window_id);
  // The window is still there: its pages as they are now are the ones the
  // normal end keeps.
  session_.WriteNow();
}

void SessionHeardEvents::OnDestroyed(int32_t window_id) {
  // The window's end is the run's: the exit routines decide what stays.
  handlers_.OnDestroyed(window_id);
}

void SessionHeardEvents::OnCharInput(const std::string& component, int character) {
  handlers_.OnCharInput(component, character);
  session_.Changed();
}

void SessionHeardEvents::OnTextChange(const std::string& component) {
  // The address box's text and its list are not kept.
  handlers_.OnTextChange(component);
}

void SessionHeardEvents::OnSuggestionKey(const std::string& component, SuggestionKey key) {
  // Moving in the list opens nothing.
  handlers_.OnSuggestionKey(component, key);
}

void SessionHeardEvents::OnSuggestionClicked(const std::string& component, int index) {
  handlers_.OnSuggestionClicked(component, index);
  session_.Changed();
}

void SessionHeardEvents::OnButtonClicked(const std::string& component) {
  handlers_.OnButtonClicked(component);
  session_.Changed();
}

void SessionHeardEvents::OnNoticeClicked(const std::string& component) {
  handlers_.OnNoticeClicked(component);
  session_.Changed();
}

void SessionHeardEvents::OnCurrentTabChanged(const std::string& component) {
  handlers_.OnCurrentTabChanged(component);
  session_.Changed();
}

void SessionHeardEvents::OnTabRightClicked(const std::string& component, int index) {
  // Its menu's command closes a tab: the shown tab changes with it.
  handlers_.OnTabRightClicked(component, index);
  session_.Changed();
}

void SessionHeardEvents::OnTabMiddleClicked(const std::string& component, int index) {
  handlers_.OnTabMiddleClicked(component, index);
  session_.Changed();
}

void SessionHeardEvents::OnLinkDropped(const std::string& component, const std::string& address) {
  handlers_.OnLinkDropped(component, address);
  session_.Changed();
}

void SessionHeardEvents::OnToolbarButtonClicked(const std::string& component, int index) {
  handlers_.OnToolbarButtonClicked(component, index);
  session_.Changed();
}

void SessionHeardEvents::OnToolbarDropDown(const std::string& component, int index, Point below) {
  // The text size is not kept.
  handlers_.OnToolbarDropDown(component, index, below);
}

void SessionHeardEvents::OnMenuItemSelected(int item) {
  handlers_.OnMenuItemSelected(item);
  session_.Changed();
}

bool SessionHeardEvents::OnKeyDown(const std::string& focus, WindowKey key, KeyOffer offer) {
  const bool used = handlers_.OnKeyDown(focus, key, offer);
  // A key the window did not use went to the page, which tells its own
  // changes.
  if (used) session_.Changed();
  return used;
}

HandlerResult SessionHeardEvents::OnBeforeNavigate(const std::string& component,
                                                   const std::string& address) {
  // Only asks; the load's completion and the history's change follow.
  return handlers_.OnBeforeNavigate(component, address);
}

void SessionHeardEvents::OnProgressChange(const std::string& component, int percent) {
  // Progress is not kept.
  handlers_.OnProgressChange(component, percent);
}

void SessionHeardEvents::OnLoadCommitted(const std::string& component, const std::string& address) {
  handlers_.OnLoadCommitted(component, address);
  session_.Changed();
}

void SessionHeardEvents::OnDocumentComplete(const std::string& component,
                                            const std::string& address) {
  handlers_.OnDocumentComplete(component, address);
  session_.Changed();
}

void SessionHeardEvents::OnStatusTextChange(const std::string& component, const std::string& text) {
  // Status texts are not kept.
  handlers_.OnStatusTextChange(component, text);
}

void SessionHeardEvents::OnTitleChange(const std::string& component, const std::string& title) {
  // Titles are not kept: a page brought back has its title again once loaded.
  handlers_.OnTitleChange(component, title);
}

void SessionHeardEvents::OnCommandStateChange(const std::string& component, int command,
                                              bool enabled) {
  // Back and forward change with the page's history.
  handlers_.OnCommandStateChange(component, command, enabled);
  session_.Changed();
}

void SessionHeardEvents::OnSessionStateChange(const std::string& component) {
  handlers_.OnSessionStateChange(component);
  session_.Changed();
}

HandlerResult SessionHeardEvents::OnNewWindow(const std::string& component,
                                              const std::string& address) {
  const HandlerResult result = handlers_.OnNewWindow(component, address);
  session_.Changed();
  return result;
}

HandlerResult SessionHeardEvents::OnNotifyRequest(const std::string& component,
                                                  const std::string& address) {
  // Which sites may notify is kept apart from the session.
  return handlers_.OnNotifyRequest(component, address);
}

void SessionHeardEvents::OnNotifyAnswer(const std::string& component, bool allowed) {
  // Kept apart from the session, as the request is.
  handlers_.OnNotifyAnswer(component, allowed);
}

void SessionHeardEvents::OnNotificationClicked(const std::string& component) {
  handlers_.OnNotificationClicked(component);
  // It may show another tab.
  session_.Changed();
}

void SessionHeardEvents::OnNotifyAnswerTakenBack(const std::string& component) {
  // Kept apart from the session, as the request is.
  handlers_.OnNotifyAnswerTakenBack(component);
}

}  // namespace tavern
