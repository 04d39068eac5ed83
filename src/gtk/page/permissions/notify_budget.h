#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace tavern::gtk {

// How many notifications a site shows on the desktop: a burst of at most
// kBurst, then one more each kRefillMs; the others are dropped, so that a
// page that sends a thousand shows a handful. Times are a monotonic clock's
// milliseconds.
class NotifyBudget {
 public:
  static constexpr int kBurst = 5;
  static constexpr int64_t kRefillMs = 3000;

  // Whether site `key` may show one more notification at `now_ms`; takes it if so.
  bool TryTake(const std::string& key, int64_t now_ms);

 private:
  struct Bucket {
    int left = kBurst;
    int64_t refilled_ms = 0;
  };
  std::map<std::string, Bucket> buckets_;
};

}  // namespace tavern::gtk
