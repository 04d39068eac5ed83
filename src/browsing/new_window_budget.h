#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>

#include "components/component_ref.h"

namespace tavern {

// How many new tabs one page may open within a second; requests beyond it
// are dropped, so a page cannot flood the tab strip.
inline constexpr int kNewTabsPerPagePerSecond = 4;

// Counts the new tabs each page has opened lately. A page whose request was
// dropped gets nothing more until it has asked for nothing for a second, so
// a burst that the program takes in slowly still opens only the first few.
class NewWindowBudget {
 public:
  // Whether `page` may open a tab at `now_ms`; if so, counts it.
  bool TryTake(ComponentRef page, int64_t now_ms);
  // Forgets a page that has been closed.
  void Forget(ComponentRef page) { opened_.erase(page); }

 private:
  struct Record {
    std::deque<int64_t> opened;
    std::optional<int64_t> last_dropped;
  };
  std::map<ComponentRef, Record> opened_;
};

}  // namespace tavern
