#pragma once

#include <glib.h>

namespace tavern {

// Iterates the main loop until nothing in it is ready to run: what was
// queued or made due before (idle calls among them) has run.
inline void DrainMainLoop() {
  // Bounded, in case something keeps queueing work for ever.
  for (int turn = 0; turn < 100000 && g_main_context_pending(nullptr); ++turn) {
    g_main_context_iteration(nullptr, FALSE);
  }
}

}  // namespace tavern
