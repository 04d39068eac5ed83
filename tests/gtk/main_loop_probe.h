#pragma once

#include <glib.h>

#include <cstdint>

namespace tavern::testing {

// Measures how long the GUI thread goes without serving its main loop: a
// timer of the default main context ticks every 10 ms and keeps the longest
// time between two ticks, on the clock and in the thread's own CPU time
// (which leaves out the time other processes had the processor).
class MainLoopProbe {
 public:
  MainLoopProbe();
  ~MainLoopProbe();
  MainLoopProbe(const MainLoopProbe&) = delete;
  MainLoopProbe& operator=(const MainLoopProbe&) = delete;

  // The longest time between two ticks so far, in milliseconds.
  double LongestGapMs() const { return static_cast<double>(longest_us_) / 1000.0; }
  // The most CPU time the thread spent between two ticks, in milliseconds.
  double LongestBusyMs() const { return static_cast<double>(longest_busy_us_) / 1000.0; }
  // How many ticks have run.
  int Ticks() const { return ticks_; }
  // How many times the thread went longer than kSlowGapMs between two
  // ticks: a machine that stalls now and then shows a few, a page that
  // keeps the thread busy shows them again and again.
  int SlowGaps() const { return slow_gaps_; }
  static constexpr int kSlowGapMs = 100;

 private:
  static gboolean OnTick(gpointer data);

  guint source_ = 0;
  std::int64_t last_us_ = 0;
  std::int64_t longest_us_ = 0;
  std::int64_t last_cpu_us_ = 0;
  std::int64_t longest_busy_us_ = 0;
  int ticks_ = 0;
  int slow_gaps_ = 0;
};

// This process's memory (the program's UI process in the tests that run it
// in-process), in KiB, from /proc/self/smaps_rollup.
struct OwnMemory {
  long pss_kib = 0;      // proportional set size: shared pages in part
  long private_kib = 0;  // pages no other process maps
};
OwnMemory MeasureOwnMemory();

}  // namespace tavern::testing
