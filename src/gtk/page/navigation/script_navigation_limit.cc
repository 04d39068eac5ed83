/*
 * Allow starts a fresh window when nothing is counted or ten seconds have passed, then admits at
 * most kMost.
 */
#include "gtk/page/navigation/script_navigation_limit.h"

namespace tavern::gtk {

bool ScriptNavigationLimit::Allow(std::int64_t now_us) {
  if (used_ == 0 || now_us - window_start_us_ >= kWindowMicroseconds) {
    window_start_us_ = now_us;
    used_ = 0;
  }
  if (used_ == kMost) return false;
  ++used_;
  return true;
}

}  // namespace tavern::gtk
