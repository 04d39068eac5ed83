/*
 * Limits how many notifications each site key may show, with a token bucket per key. A new key
 * starts full at kBurst tokens. Each whole kRefillMs period that passes adds one token, up to
 * kBurst, and each notification that is let through spends one.
 */
#include "gtk/page/permissions/notify_budget.h"

#include <algorithm>

namespace tavern::gtk {

bool NotifyBudget::TryTake(const std::string& key, int64_t now_ms) {
  const auto [found, made] = buckets_.try_emplace(key);
  Bucket& bucket = found->second;
  if (made) bucket.refilled_ms = now_ms;
  // Only whole periods count. For example, 7000 ms since refilled_ms gives 2 refills, and
  // refilled_ms then moves ahead by 6000, so the 1000 ms left over still counts toward the next
  // refill.
  const int64_t refills = (now_ms - bucket.refilled_ms) / kRefillMs;
  if (refills > 0) {
    bucket.left = static_cast<int>(std::min<int64_t>(kBurst, bucket.left + refills));
    bucket.refilled_ms += refills * kRefillMs;
  }
  if (bucket.left == 0) return false;
  --bucket.left;
  return true;
}

}  // namespace tavern::gtk
