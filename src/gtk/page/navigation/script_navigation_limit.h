#pragma once

#include <cstdint>

namespace tavern::gtk {

// Counts the navigations of a page that no one asked for: its scripts', its
// frames', its redirects'. At most kMost of them go on in kWindowMicroseconds;
// the rest are dropped. Every fragment a frame moves to is an entry of the
// page's history, and the engine's memory in this process grows with them
// for as long as the document stays: 300 frames moving their fragments grew
// it by 8 MiB a second.
class ScriptNavigationLimit {
 public:
  static constexpr int kMost = 200;
  static constexpr std::int64_t kWindowMicroseconds = 10'000'000;

  // Whether such a navigation at `now_us` (monotonic) may go on.
  bool Allow(std::int64_t now_us);
  // Starts counting afresh: the user or the program navigated, or a new
  // document came in.
  void Reset() { used_ = 0; }

 private:
  std::int64_t window_start_us_ = 0;
  int used_ = 0;
};

}  // namespace tavern::gtk
