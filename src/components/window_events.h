#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "components/component_ref.h"

namespace tavern {

// The character OnCharInput reports for Enter.
inline constexpr int kEnterCharacter = 13;

// How far under a drop-down button's bottom edge its pop-up point lies.
inline constexpr int kDropDownGap = 2;

// A key pressed while an edit box shows its list of suggestions.
enum class SuggestionKey { kDown, kUp, kEscape };

// What a handler gives back to the component; std::nullopt is "no value".
using HandlerResult = std::optional<bool>;

// Keys and pointer gestures that a window's handlers may answer.
enum class WindowKey {
  kF5,
  kCtrlR,
  kAltLeft,
  kAltRight,
  kCtrlF,
  kCtrlP,
  // The mouse's back and forward buttons over a page.
  kBackButton,
  kForwardButton,
  // The wheel turned away from the user (up) or towards the user (down)
  // over a page, with Ctrl held.
  kCtrlWheelUp,
  kCtrlWheelDown,
  // The keys of the tabs, the address box and the text size; kCtrl1 to
  // kCtrl9 in order.
  kCtrlW,
  kCtrlT,
  kCtrlShiftT,
  kCtrlTab,
  kCtrlShiftTab,
  kCtrlPageDown,
  kCtrlPageUp,
  kCtrl1,
  kCtrl2,
  kCtrl3,
  kCtrl4,
  kCtrl5,
  kCtrl6,
  kCtrl7,
  kCtrl8,
  kCtrl9,
  kCtrlL,
  kAltD,
  kF6,
  kCtrlPlus,
  kCtrlMinus,
  kCtrl0,
  kF11,
  // Opens the downloads list.
  kCtrlJ,
};

// When a key is offered to the handlers. Each key is offered first before
// the control with the focus (or the page under the pointer) sees it, then
// again if that control left it unused; a page leaves the keys its script
// did not take. A key used at the first offer reaches no control.
enum class KeyOffer { kBeforeControl, kLeftByControl };

// The handlers bound to one window's events. The platform calls them on the
// GUI thread; `component` is the name of the component in the window's
// definition. For the events of a web view copied at run time, `component`
// is its template's name and WindowPlatform::CurrentEventSource() names the
// copy. Every handler does nothing unless overridden.
class WindowEvents {
 public:
  virtual ~WindowEvents() = default;

  // The window and its components exist; raised once, inside the load.
  virtual void OnCreated(int32_t /*window_id*/) {}
  // The client area changed size; raised once inside the load, after OnCreated.
  virtual void OnSizeChanged(int32_t /*window_id*/) {}
  // The member closes the window (its close box, Esc): raised before it is
  // destroyed, its components still there.
  virtual void OnClosing(int32_t /*window_id*/) {}
  // The window is gone; its components can no longer be reached.
  virtual void OnDestroyed(int32_t /*window_id*/) {}

  // A character typed into an edit box, before the box takes it (Enter is
  // kEnterCharacter).
  virtual void OnCharInput(const std::string& /*component*/, int /*character*/) {}
  // The member changed an edit box's text (typing, pasting, an input
  // method; never set_text); the box holds the new text.
  virtual void OnTextChange(const std::string& /*component*/) {}
  // `key` was pressed while the edit box showed its list; the box took it.
  virtual void OnSuggestionKey(const std::string& /*component*/, SuggestionKey /*key*/) {}
  // Line `index` of the edit box's list was clicked.
  virtual void OnSuggestionClicked(const std::string& /*component*/, int /*index*/) {}
  // A push button was clicked.
  virtual void OnButtonClicked(const std::string& /*component*/) {}
  // The notice at a status bar's right end (StatusBar::SetNotice) was clicked.
  virtual void OnNoticeClicked(const std::string& /*component*/) {}

  // The tab strip's current tab changed.
  virtual void OnCurrentTabChanged(const std::string& /*component*/) {}
  // The right mouse button was released over tab `index` of the strip.
  virtual void OnTabRightClicked(const std::string& /*component*/, int /*index*/) {}
  // The middle mouse button was released over tab `index` of the strip.
  virtual void OnTabMiddleClicked(const std::string& /*component*/, int /*index*/) {}
  // A link (its address) was dropped on the strip.
  virtual void OnLinkDropped(const std::string& /*component*/, const std::string& /*address*/) {}

  // Toolbar button `index` was clicked (for a drop-down button: its main part).
  virtual void OnToolbarButtonClicked(const std::string& /*component*/, int /*index*/) {}
  // The arrow part of drop-down button `index` was clicked; `below` is in
  // screen coordinates: the button's left edge, kDropDownGap under its bottom edge.
  virtual void OnToolbarDropDown(const std::string& /*component*/, int /*index*/, Point /*below*/) {
  }

  // Menu item `item` (its index in the definition's list) was selected.
  virtual void OnMenuItemSelected(int /*item*/) {}

  // A key or gesture, offered at `offer`; `focus` names the component with
  // the focus (a copied web view: its template's name; "" for none), for a
  // pointer gesture the page under the pointer. True when the handler used
  // the key; it goes no further then.
  virtual bool OnKeyDown(const std::string& /*focus*/, WindowKey /*key*/, KeyOffer /*offer*/) {
    return false;
  }

  // Web view events. The web view is CurrentEventSource(); each event
  // carries what it tells.
  // A navigation to `address` is about to start; false cancels it.
  virtual HandlerResult OnBeforeNavigate(const std::string& /*component*/,
                                         const std::string& /*address*/) {
    return {};
  }
  // A load committed the document at `address`: never an error page, nor
  // a page a form sent.
  virtual void OnLoadCommitted(const std::string& /*component*/, const std::string& /*address*/) {}
  // The load progressed to `percent`.
  virtual void OnProgressChange(const std::string& /*component*/, int /*percent*/) {}
  // The document at `address` completed (for a failed load: the address
  // that was asked for, whose error page is shown).
  virtual void OnDocumentComplete(const std::string& /*component*/,
                                  const std::string& /*address*/) {}
  // The status text is now `text` (a hovered link's address, a page's
  // condition, or empty).
  virtual void OnStatusTextChange(const std::string& /*component*/, const std::string& /*text*/) {}
  // The page's title is now `title`.
  virtual void OnTitleChange(const std::string& /*component*/, const std::string& /*title*/) {}
  // Going forward (kNavigateForward) or back (kNavigateBack) became allowed or not.
  virtual void OnCommandStateChange(const std::string& /*component*/, int /*command*/,
                                    bool /*enabled*/) {}
  // What the page keeps for a later run changed other than by a load or its
  // history (text typed into the page).
  virtual void OnSessionStateChange(const std::string& /*component*/) {}
  // The page asks for a new window on `address`; false cancels the engine's
  // own window.
  virtual HandlerResult OnNewWindow(const std::string& /*component*/,
                                    const std::string& /*address*/) {
    return {};
  }
  // The page at `address` asks to show notifications: true allows, false
  // refuses, nullopt leaves the request waiting for WebView::AnswerToNotify.
  virtual HandlerResult OnNotifyRequest(const std::string& /*component*/,
                                        const std::string& /*address*/) {
    return false;
  }
  // The member answered the page's question (WebView::AskToNotify).
  virtual void OnNotifyAnswer(const std::string& /*component*/, bool /*allowed*/) {}
  // The member clicked a notification that the page showed on the desktop.
  virtual void OnNotificationClicked(const std::string& /*component*/) {}
  // The member asked, on the page, to change the answer kept for its site.
  virtual void OnNotifyAnswerTakenBack(const std::string& /*component*/) {}
};

}  // namespace tavern
