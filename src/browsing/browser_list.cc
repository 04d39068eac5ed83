/*
 * Looks up and reorders the browser boxes, converting the list's 1-based indices to the vector's
 * 0-based positions.
 */
#include "browsing/browser_list.h"

#include <algorithm>

namespace tavern {

std::optional<int> BrowserList::IndexOf(ComponentRef box) const {
  for (std::size_t i = 0; i < boxes_.size(); ++i) {
    if (boxes_[i] == box) return static_cast<int>(i) + 1;
  }
  return std::nullopt;
}

void BrowserList::Move(int from, int to) {
  const auto first = boxes_.begin();
  if (from < to) {
    // Example: from 2 to 4 over [a,b,c,d] rotates b past c and d, giving [a,c,d,b].
    std::rotate(first + (from - 1), first + from, first + to);
  } else if (to < from) {
    std::rotate(first + (to - 1), first + (from - 1), first + from);
  }
}

}  // namespace tavern
