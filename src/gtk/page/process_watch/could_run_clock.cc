/*
 * Start records each page process's main-thread wait and run times. Later reads take those times
 * again for every thread still alive. ElapsedUs reports the least time any of them could run, and
 * RanUs the least time any spent on a processor. Threads that cannot be read, or that are zombie
 * or dead, are skipped. If none remain, the clock falls back to wall time or to zero.
 */
#include "gtk/page/process_watch/could_run_clock.h"

#include <algorithm>

#include "gtk/page/process_watch/thread_times.h"

namespace tavern::gtk {

void CouldRunClock::Start(const std::vector<pid_t>& pids) {
  started_ = g_get_monotonic_time();
  // A restarted clock forgets the threads of its earlier start.
  at_start_.clear();
  for (const pid_t pid : pids) {
    // A process's main thread has its pid.
    if (const auto times = ReadThreadTimes(pid, pid))
      at_start_.push_back({pid, times->waited_ns, times->ran_ns});
  }
}

gint64 CouldRunClock::ElapsedUs() const {
  const gint64 wall = g_get_monotonic_time() - started_;
  // -1 stands for no readable thread yet.
  gint64 least = -1;
  for (const AtStart& then : at_start_) {
    const auto times = ReadThreadTimes(then.pid, then.pid);
    if (!times || times->state == 'Z' || times->state == 'X') continue;
    // Wall time less the growth in processor wait. For example, 2,000,000 µs of wall time with
    // waits grown by 1,500,000,000 ns (1,500,000 µs) gives 500,000 µs; the max keeps the result at
    // zero or above.
    const gint64 could_run = std::max<gint64>(0, wall - (times->waited_ns - then.waited_ns) / 1000);
    least = least < 0 ? could_run : std::min(least, could_run);
  }
  return least < 0 ? wall : least;
}

gint64 CouldRunClock::RanUs() const {
  gint64 least = -1;
  for (const AtStart& then : at_start_) {
    const auto times = ReadThreadTimes(then.pid, then.pid);
    if (!times || times->state == 'Z' || times->state == 'X') continue;
    const gint64 ran = std::max<gint64>(0, (times->ran_ns - then.ran_ns) / 1000);
    least = least < 0 ? ran : std::min(least, ran);
  }
  // With no readable thread, least stays -1 and the result is 0.
  return std::max<gint64>(least, 0);
}

}  // namespace tavern::gtk
