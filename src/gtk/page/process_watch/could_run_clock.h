#pragma once

#include <glib.h>
#include <sys/types.h>

#include <cstdint>
#include <vector>

namespace tavern::gtk {

// Measures, from a moment on, how long the main threads of some page
// processes could run: time on a processor or wanting none (asleep,
// stopped), leaving out the time each waited for a processor while others
// had them. On a busy machine a page's thread gets its turns late; its time
// counts from its turns.
class CouldRunClock {
 public:
  // Starts now, for the main threads of `pids` (pids here).
  void Start(const std::vector<pid_t>& pids);
  // Forgets the start: started() reads 0.
  void Reset() { *this = CouldRunClock(); }
  // When Start was called (monotonic µs); 0 before.
  gint64 started() const { return started_; }
  // The time since Start, in µs, that the thread with the least of it could
  // run; the time on the wall clock where no thread can be read (gone, or
  // none given).
  gint64 ElapsedUs() const;
  // The time since Start, in µs, that the thread with the least of it spent
  // on a processor; 0 where no thread can be read.
  gint64 RanUs() const;

 private:
  struct AtStart {
    pid_t pid;
    std::int64_t waited_ns;
    std::int64_t ran_ns;
  };
  gint64 started_ = 0;
  // Each thread's process and its times at the start.
  std::vector<AtStart> at_start_;
};

}  // namespace tavern::gtk
