#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "components/component_ref.h"

namespace tavern {

class BrowserWindow;

// Which page tabs sleep, and when: a page not shown for the minutes
// config.ini gives sleeps (WebView::Sleep), unless it must stay awake or
// its site may notify the member (or asks to), and wakes when it is shown
// again. While the machine is short of memory, each report of it puts to
// sleep one more page, the least recently shown first, whatever its age.
// The shown page never sleeps; with 0 minutes no page does.
class PageSleep {
 public:
  // How often, at least, the pages behind are looked at; also when the next
  // of them is due.
  static constexpr int kCheckMilliseconds = 30'000;

  PageSleep() = default;
  ~PageSleep() { *alive_ = false; }
  PageSleep(const PageSleep&) = delete;
  PageSleep& operator=(const PageSleep&) = delete;
  // A move takes what was seen, not the looking: Start again where it is.
  PageSleep(PageSleep&& other) noexcept;
  PageSleep& operator=(PageSleep&& other) noexcept;

  // Starts looking at `window`'s pages when the next is due (at least every
  // kCheckMilliseconds) and at
  // each report that memory is short, unless `minutes` is 0. `window` stays
  // where it is until the PageSleep is gone.
  void Start(BrowserWindow& window, int minutes);
  // `shown` is the page in front from now on: it wakes if it sleeps, and
  // the page it replaces was last seen now.
  void Shown(BrowserWindow& window, ComponentRef shown);
  // While held, a page shown does not wake: pages opened asleep one after
  // another each become the current tab on the way.
  void set_held(bool held) { held_ = held; }
  // Puts to sleep each page tab but the shown one that has not been seen
  // for the minutes, and forgets pages no longer open.
  void SleepUnseen(BrowserWindow& window);
  // Puts to sleep the page tab behind that was shown least recently and
  // may sleep, whatever its age; false when no page went to sleep.
  bool SleepLeastRecentlyShown(BrowserWindow& window);

 private:
  void Check(BrowserWindow& window);
  // How long until the next page behind has gone unseen for the minutes;
  // kCheckMilliseconds at most.
  int64_t NextDueIn(BrowserWindow& window);

  int64_t sleep_after_ms_ = 0;
  // When each page (by component id) was last seen; a page first met is
  // seen then.
  std::map<int32_t, int64_t> last_seen_;
  ComponentRef shown_{};
  bool started_ = false;
  bool held_ = false;
  // False once this PageSleep is gone, for a timer that outlives it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavern
