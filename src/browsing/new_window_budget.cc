/*
 * Keeps, for each page, the times of its recent new tabs and of its last dropped request, and
 * decides each request from both.
 */
#include "browsing/new_window_budget.h"

namespace tavern {

bool NewWindowBudget::TryTake(ComponentRef page, int64_t now_ms) {
  constexpr int64_t kWindowMs = 1000;
  Record& record = opened_[page];
  std::deque<int64_t>& times = record.opened;
  while (!times.empty() && now_ms - times.front() >= kWindowMs) times.pop_front();
  const bool still_asking = record.last_dropped && now_ms - *record.last_dropped < kWindowMs;
  // With tabs at 0, 100, 200 and 300 ms, requests at 500 and then at 1200 are both dropped, since
  // 1200 is within a second of 500.
  if (still_asking || static_cast<int>(times.size()) >= kNewTabsPerPagePerSecond) {
    record.last_dropped = now_ms;
    return false;
  }
  times.push_back(now_ms);
  return true;
}

}  // namespace tavern
