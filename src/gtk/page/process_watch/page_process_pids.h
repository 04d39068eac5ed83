#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace tavern::gtk {

// The engine's page processes below this one, by their pids here: its
// children, or, in the sandbox, further down under the sandbox's own.
std::vector<pid_t> PageProcessPids();

// The pid here of the page process that is `inner_pid` in the pid namespace
// that its /proc/self/ns/pid links to as `pid_namespace` (a page process in
// the sandbox has a namespace of its own); 0 when no page process is it.
pid_t PageProcessPid(const std::string& pid_namespace, long long inner_pid);

}  // namespace tavern::gtk
