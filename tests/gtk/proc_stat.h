#pragma once

#include <string>
#include <vector>

namespace tavern::testing {

// The fields of /proc/<pid>/stat (or of a thread's, /proc/<pid>/task/<tid>)
// after the command name: the state is [0], the parent [1], user and system
// time [11] and [12], the scheduling policy [38]. Empty once it has gone.
std::vector<std::string> StatFields(const std::string& proc_folder);

// The live (not yet reaped) processes whose parent is `parent`.
std::vector<int> LiveChildrenOf(int parent);
// The live processes below `ancestor`: its children, theirs, and so on.
std::vector<int> LiveDescendantsOf(int ancestor);
// The engine's page processes below `ancestor` (in the sandbox, each is a
// grandchild under the sandbox's own processes).
std::vector<int> PageProcessesUnder(int ancestor);
// Whether process `pid` runs in a process namespace of its own, as a page
// process in the engine's sandbox does (its status lists a second, inner
// process number).
bool InItsOwnProcessNamespace(int pid);

}  // namespace tavern::testing
