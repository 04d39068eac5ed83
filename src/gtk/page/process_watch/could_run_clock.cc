#include "gtk/page/process_watch/could_run_clock.h"

#include <algorithm>

#include "gtk/page/process_watch/thread_times.h"

namespace tavern::gtk {

void CouldRunClock::Start(const std::vector<pid_t>& pids) {
  started_ = g_get_monotonic_time();
  waited_at_start_.clear();
  for (const pid_t pid : pids) {
    // A process's main thread has its pid.
    if (const auto times = ReadThreadTimes(pid, pid))
      waited_at_start_.emplace_back(pid, times->waited_ns);
  }
}

gint64 CouldRunClock::ElapsedUs() const {
  const gint64 wall = g_get_monotonic_time() - started_;
  gint64 least = -1;
  for (const auto& [pid, waited_then] : waited_at_start_) {
    const auto times = ReadThreadTimes(pid, pid);
    if (!times || times->state == 'Z' || times->state == 'X') continue;
    const gint64 could_run = std::max<gint64>(0, wall - (times->waited_ns - waited_then) / 1000);
    least = least < 0 ? could_run : std::min(least, could_run);
  }
  return least < 0 ? wall : least;
}

}  // namespace tavern::gtk
