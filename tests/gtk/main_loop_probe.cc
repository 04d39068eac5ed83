/*
 * Implements the probe and the memory reading. The constructor puts a 10 ms timeout on the default
 * main context, with the probe itself as the callback data, and takes the first clock and CPU
 * readings. Each tick then compares both readings with the last ones, keeps the largest
 * differences and counts the slow gaps. The destructor removes the timeout, so no tick can run on
 * a probe that is gone. MeasureOwnMemory is separate: it only parses one /proc file.
 */
#include "gtk/main_loop_probe.h"

#include <time.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace tavern::testing {

namespace {

constexpr guint kTickMilliseconds = 10;

std::int64_t ThreadCpuMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  // Seconds become microseconds and nanoseconds are truncated to microseconds: 2 s and 1,500,999
  // ns give 2,001,500.
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

}  // namespace

MainLoopProbe::MainLoopProbe()
    : source_(g_timeout_add(kTickMilliseconds, &MainLoopProbe::OnTick, this)),
      last_us_(g_get_monotonic_time()),
      last_cpu_us_(ThreadCpuMicroseconds()) {}

MainLoopProbe::~MainLoopProbe() { g_source_remove(source_); }

gboolean MainLoopProbe::OnTick(gpointer data) {
  auto* probe = static_cast<MainLoopProbe*>(data);
  const std::int64_t now = g_get_monotonic_time();
  const std::int64_t gap = now - probe->last_us_;
  if (gap > probe->longest_us_) probe->longest_us_ = gap;
  // With kSlowGapMs at 100, a gap of 100,001 µs counts and one of exactly 100 ms does not.
  if (gap > std::int64_t{kSlowGapMs} * 1000) ++probe->slow_gaps_;
  probe->last_us_ = now;
  const std::int64_t cpu = ThreadCpuMicroseconds();
  if (cpu - probe->last_cpu_us_ > probe->longest_busy_us_) {
    probe->longest_busy_us_ = cpu - probe->last_cpu_us_;
  }
  probe->last_cpu_us_ = cpu;
  ++probe->ticks_;
  return G_SOURCE_CONTINUE;
}

OwnMemory MeasureOwnMemory() {
  OwnMemory memory;
  std::ifstream rollup("/proc/self/smaps_rollup");
  for (std::string line; std::getline(rollup, line);) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = line.substr(0, colon);
    // atol skips the spaces after the colon and stops at " kB", so "Pss:    1234 kB" gives 1234;
    // if the file cannot be opened the loop never runs and both figures stay 0.
    const long kib = std::atol(line.c_str() + colon + 1);
    if (name == "Pss") memory.pss_kib = kib;
    if (name == "Private_Clean" || name == "Private_Dirty") memory.private_kib += kib;
  }
  return memory;
}

}  // namespace tavern::testing
