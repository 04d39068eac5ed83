#pragma once

#include <gdk/gdk.h>
#include <glib.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <vector>

namespace tavern {

// Iterates the main loop until nothing in it is ready to run: what was
// queued or made due before (idle calls among them) has run.
inline void DrainMainLoop() {
  // Bounded, in case something keeps queueing work for ever.
  for (int turn = 0; turn < 100000 && g_main_context_pending(nullptr); ++turn) {
    g_main_context_iteration(nullptr, FALSE);
  }
}

// Asks each clock for a frame and iterates the main loop until each has
// laid out and painted one from now; false if one has not after `timeout`.
inline bool WaitForPaintedFrames(const std::vector<GdkFrameClock*>& clocks,
                                 std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  // Not vector<bool>, whose flags have no addresses to hand out.
  std::deque<bool> painted(clocks.size(), false);
  std::vector<gulong> handlers;
  for (size_t k = 0; k < clocks.size(); ++k) {
    handlers.push_back(g_signal_connect_swapped(
        clocks[k], "after-paint", G_CALLBACK(+[](bool* done) { *done = true; }), &painted[k]));
    gdk_frame_clock_request_phase(clocks[k], GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
  }
  const auto all_painted = [&] {
    return std::find(painted.begin(), painted.end(), false) == painted.end();
  };
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!all_painted() && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(1000);
  }
  for (size_t k = 0; k < clocks.size(); ++k) g_signal_handler_disconnect(clocks[k], handlers[k]);
  return all_painted();
}

}  // namespace tavern
