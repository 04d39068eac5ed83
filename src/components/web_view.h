#pragma once

#include <algorithm>
#include <string>

#include "components/component.h"

namespace tavern {

// Codes of WebView::RunCommand.
enum WebViewCommand : int {
  kGoForward = 0,
  kGoBack = 1,
  kRefresh = 4,
  kStop = 5,
  kSaveAs = 6,
  kPrint = 7,
  kPrintPreview = 8,
  kPageSetup = 9,
  // Opens the page's find box, or moves the focus into it.
  kFind = 10,
};

// Commands of the command-state event.
enum WebViewCommandState : int {
  kNavigateForward = 0,
  kNavigateBack = 1,
};

inline constexpr int kSmallestFontSize = 0;
inline constexpr int kMediumFontSize = 2;
inline constexpr int kLargestFontSize = 4;

// `size` brought into the text sizes, kSmallestFontSize to kLargestFontSize.
inline int ClampFontSize(int size) { return std::clamp(size, kSmallestFontSize, kLargestFontSize); }

// One page of the web engine: what a web view shows and does.
class WebPage {
 public:
  virtual ~WebPage() = default;

  // The address of the current page; empty before the first.
  virtual std::string url() const = 0;
  // The page's latest status text (a hovered link's address, its condition);
  // empty before the first.
  virtual std::string StatusText() const = 0;
  // The page's title.
  virtual std::string Caption() const = 0;
  // Text size, 0 smallest to 4 largest.
  virtual int FontSize() const = 0;
  // Sets the text size of this page only; values outside 0 to 4 are clamped.
  virtual void SetFontSize(int size) = 0;
  // Runs one of the WebViewCommand codes; codes 6 to 10 do nothing while no
  // document is loaded, unknown codes do nothing.
  virtual void RunCommand(int code) = 0;
  // Whether the page's history has an entry before the current one.
  virtual bool CanGoBack() const = 0;
  // Whether the page's history has an entry after the current one.
  virtual bool CanGoForward() const = 0;
  // What the page keeps for a later run to open it again as it was (its
  // history among it), opaque outside the page; empty when it has nothing.
  virtual std::string SessionState() const = 0;
};

// A web view: a placed component that shows one page. Its events reach the
// handlers of the window it lives in (WindowEvents), with the view as the
// event source.
class WebView : public Component, public WebPage {
 public:
  // Gives the keyboard focus to the page.
  virtual void FocusPage() = 0;
  // Gives back the memory the page holds (its view, and its process when no
  // other page uses it), keeping its address, title, history, scroll
  // position and typed text for Wake; false, with nothing done, while it
  // must stay awake (it plays sound or video, holds the screen or the
  // pointer, has a question waiting or a download running) or sleeps.
  virtual bool Sleep() = 0;
  // Brings a sleeping page back as it was, loading its current entry; does
  // nothing to a page awake. No event of the page is raised inside the call.
  virtual void Wake() = 0;
  // Whether the page sleeps.
  virtual bool Asleep() const = 0;
  // Shows `question` over the page with 允许 and 拒绝, without stopping the
  // page, until the member answers (OnNotifyAnswer) or the page moves on.
  virtual void AskToNotify(const std::string& /*question*/) {}
  // Answers every request of the page to notify that waits (true allows),
  // and takes its question away.
  virtual void AnswerToNotify(bool /*allowed*/) {}
};

}  // namespace tavern
