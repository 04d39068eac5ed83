#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace tavern {

// A page tab closed in this run, as its page was: enough to open it again
// in its place with its history and the text typed into it.
struct ClosedTab {
  // Its index in the tab strip (and the browser list) when it was closed.
  int index = 0;
  std::string address;
  // WebPage::SessionState: its history and typed text.
  std::string saved_state;
};

// The page tabs closed in this run, the latest first out. The oldest is
// forgotten beyond kKept.
class ClosedTabs {
 public:
  static constexpr std::size_t kKept = 25;

  void Add(ClosedTab tab);
  // The tab closed last, taken out of the list; nullopt when none is left.
  std::optional<ClosedTab> TakeLatest();
  std::size_t size() const { return tabs_.size(); }

 private:
  std::deque<ClosedTab> tabs_;
};

}  // namespace tavern
