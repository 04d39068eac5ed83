#pragma once

namespace tavern::gtk {

// Ends a page process that holds more than its limit of memory, so that a
// page that allocates without end cannot take the machine's. Checked from
// this process once a second, one short read of /proc per page process;
// the engine's own limit reads a process's whole memory map for each check
// in that process, which at one check a second cost every idle page process
// 20-40 ms of CPU a second.
class PageMemoryWatch {
 public:
  // Starts the checks; once a run.
  static void Start();
  // Whether the watch ended a page process in the last few seconds: the
  // pages that just lost theirs tell the user why.
  static bool EndedOneLately();
};

}  // namespace tavern::gtk
