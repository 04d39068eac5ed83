#pragma once

#include <string>

namespace tavern::gtk {

// The kernel's memory pressure trigger that the program arms: an event
// when, within 2 s, some task waited 300 ms for memory. A window of 2 s is
// what a member's program may ask of a kernel from 6.5 on.
inline constexpr const char* kMemoryPressureTrigger = "some 300000 2000000";

// Opens the pressure file at `path` (/proc/pressure/memory, or a cgroup's
// memory.pressure) and arms `trigger` on it; a poll of the descriptor
// gives POLLPRI at each event, and POLLERR once the file is gone. -1 where
// the kernel or the member's rights do not allow it.
int OpenPressureTrigger(const std::string& path, const std::string& trigger);

}  // namespace tavern::gtk
