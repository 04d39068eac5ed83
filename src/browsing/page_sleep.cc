/*
 * Decides when page tabs behind the shown one go to sleep. A self-renewing timer sleeps pages
 * unseen for the configured time, and each memory-pressure report sleeps one more page. Shown
 * stamps the page in front and wakes it. last_seen_ is written by Shown, SleepUnseen and
 * SleepLeastRecentlyShown, and NextDueIn reads it to time the next look. Each callback holds
 * alive_ and does nothing once the PageSleep is destroyed.
 */
#include "browsing/page_sleep.h"

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "browsing/browser_lookup.h"
#include "browsing/browser_window.h"
#include "text/site_origin.h"

namespace tavern {
namespace {

// A page that may notify the member, or asks to, stays awake: asleep it
// could not.
bool MayNotify(BrowserWindow& window, ComponentRef box, const WebView& page) {
  const SitePermissions& sites = window.state().NotifySites;
  // A pending request keeps the page awake even before any answer is kept for its site.
  if (sites.Asking(box)) return true;
  const std::optional<SiteOrigin> origin = OriginOf(page.url());
  // Only a kept answer of true counts; a page with no origin, or whose site was refused or never
  // answered, may sleep.
  return origin && sites.AnswerFor(origin->Key()) == true;
}

}  // namespace

// started_, held_ and alive_ take their defaults here, so the timer and memory handler stay bound
// to `other`, and Start on this object can begin anew.
PageSleep::PageSleep(PageSleep&& other) noexcept
    : sleep_after_ms_(other.sleep_after_ms_),
      last_seen_(std::move(other.last_seen_)),
      shown_(other.shown_) {}

PageSleep& PageSleep::operator=(PageSleep&& other) noexcept {
  sleep_after_ms_ = other.sleep_after_ms_;
  last_seen_ = std::move(other.last_seen_);
  shown_ = other.shown_;
  return *this;
}

void PageSleep::Start(BrowserWindow& window, int minutes) {
  // A second call is ignored, so there is at most one timer chain and one memory handler.
  if (minutes <= 0 || started_) return;
  started_ = true;
  // For example, 15 minutes gives 900000 ms; the int64_t product does not overflow for large
  // minute counts.
  sleep_after_ms_ = int64_t{minutes} * 60'000;
  Check(window);
  window.platform().SetMemoryPressureHeard([this, &window, alive = alive_](bool short_of_memory) {
    if (*alive && short_of_memory) SleepLeastRecentlyShown(window);
  });
}

void PageSleep::Check(BrowserWindow& window) {
  // Each firing sleeps the unseen pages and then schedules the next firing, so the chain runs
  // until alive_ turns false.
  window.platform().StartTimer(static_cast<int>(NextDueIn(window)),
                               [this, &window, alive = alive_] {
                                 if (!*alive) return;
                                 SleepUnseen(window);
                                 Check(window);
                               });
}

int64_t PageSleep::NextDueIn(BrowserWindow& window) {
  const int64_t now = window.platform().NowMilliseconds();
  int64_t next = kCheckMilliseconds;
  // A page past its time that could not sleep (it plays sound) is looked
  // at again with the others; the page in front is as Shown last told.
  for (const auto& [id, seen] : last_seen_) {
    const int64_t due = seen + sleep_after_ms_;
    // With 900000 ms to sleep, a page seen at 100000 and now at 950000 is due at 1000000, giving
    // 50000. A page already overdue does not shorten the wait.
    if (id != shown_.component_id && due > now) next = std::min(next, due - now);
  }
  return next;
}

void PageSleep::Shown(BrowserWindow& window, ComponentRef shown) {
  const int64_t now = window.platform().NowMilliseconds();
  // The page going behind has its unseen time counted from this moment, not from when it came
  // forward.
  if (shown_ != shown) last_seen_[shown_.component_id] = now;
  shown_ = shown;
  last_seen_[shown.component_id] = now;
  // While held, the stamps are still taken but nothing wakes.
  if (held_) return;
  if (WebView* page = window.platform().Get<WebView>(shown)) page->Wake();
}

void PageSleep::SleepUnseen(BrowserWindow& window) {
  const BrowserList& boxes = window.state().BrowserBoxes;
  // With sleep_after_ms_ at 0 (Start not run, or 0 minutes), no page ever sleeps here.
  if (boxes.empty() || sleep_after_ms_ <= 0) return;
  const int64_t now = window.platform().NowMilliseconds();
  const ComponentRef shown = CurrentBrowserBox(window);
  std::set<int32_t> open;
  for (int k = 1; k <= boxes.size(); ++k) {
    const ComponentRef box = boxes.at(k);
    open.insert(box.component_id);
    // A page not yet known is stamped now and skipped this round, so it gets the full interval
    // before it can sleep.
    const auto [seen, first_met] = last_seen_.try_emplace(box.component_id, now);
    // The current tab is taken from the strip, not from shown_, and its stamp is kept fresh.
    if (box == shown) {
      seen->second = now;
      continue;
    }
    if (first_met || now - seen->second < sleep_after_ms_) continue;
    WebView* page = window.platform().Get<WebView>(box);
    if (page == nullptr || page->Asleep() || MayNotify(window, box, *page)) continue;
    page->Sleep();
  }
  // Entries of closed pages are dropped, so the map holds only open tabs.
  std::erase_if(last_seen_, [&open](const auto& entry) { return !open.contains(entry.first); });
}

bool PageSleep::SleepLeastRecentlyShown(BrowserWindow& window) {
  const BrowserList& boxes = window.state().BrowserBoxes;
  const int64_t now = window.platform().NowMilliseconds();
  const ComponentRef shown = CurrentBrowserBox(window);
  // (last seen, tab) of each page behind; a page first met is seen now.
  std::vector<std::pair<int64_t, int>> behind;
  for (int k = 1; k <= boxes.size(); ++k) {
    const ComponentRef box = boxes.at(k);
    if (box == shown) continue;
    // As in SleepUnseen, a page never stamped counts as seen now.
    behind.emplace_back(last_seen_.try_emplace(box.component_id, now).first->second, k);
  }
  // Sorted by last-seen time, oldest first; ties go to the lower tab index.
  std::ranges::sort(behind);
  for (const auto& [seen, k] : behind) {
    const ComponentRef box = boxes.at(k);
    WebView* page = window.platform().Get<WebView>(box);
    if (page == nullptr || page->Asleep() || MayNotify(window, box, *page)) continue;
    // If Sleep fails, the next oldest page is tried; at most one page sleeps per call.
    if (page->Sleep()) return true;
  }
  return false;
}

}  // namespace tavern
