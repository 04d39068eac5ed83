#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>

namespace tavern::gtk {

// What the scheduler has done with one thread so far.
struct ThreadTimes {
  // As /proc reads it: 'R' on a processor or waiting for one, 'S' and 'D'
  // asleep, 'T' and 't' stopped, 'Z' ended.
  char state = 0;
  // Time on a processor.
  std::int64_t ran_ns = 0;
  // Time runnable but waiting for a processor (others had them).
  std::int64_t waited_ns = 0;
};

// The times of thread `tid` of process `pid` (both as this process sees
// them); none once it has gone. Where the kernel keeps no wait times, the
// wait reads 0 and the time ran comes from the coarser user and system time.
std::optional<ThreadTimes> ReadThreadTimes(pid_t pid, pid_t tid);

}  // namespace tavern::gtk
