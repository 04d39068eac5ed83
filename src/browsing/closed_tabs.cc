/*
 * Closed tabs go on the deque's back and are taken from the back. Past kKept, the oldest drops
 * from the front.
 */
#include "browsing/closed_tabs.h"

#include <utility>

namespace tavern {

void ClosedTabs::Add(ClosedTab tab) {
  tabs_.push_back(std::move(tab));
  if (tabs_.size() > kKept) tabs_.pop_front();
}

std::optional<ClosedTab> ClosedTabs::TakeLatest() {
  if (tabs_.empty()) return std::nullopt;
  ClosedTab latest = std::move(tabs_.back());
  tabs_.pop_back();
  return latest;
}

}  // namespace tavern
