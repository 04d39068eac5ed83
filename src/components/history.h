#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tavern {

// A page the member visited, as the history keeps it.
struct HistoryPage {
  std::string address;
  std::string title;
  int64_t visits = 0;
  // Seconds since the epoch.
  int64_t last_visit = 0;
};

// The pages visited, kept from run to run. Called on the GUI thread; no
// call waits for the disk.
class History {
 public:
  virtual ~History() = default;
  // The pages earlier runs kept, once they are read: given once; nullopt
  // while they are still being read, and after.
  virtual std::optional<std::vector<HistoryPage>> TakeKeptPages() = 0;
  // Keeps `page` as the page of its address, replacing the one kept before.
  virtual void Keep(const HistoryPage& page) = 0;
};

}  // namespace tavern
