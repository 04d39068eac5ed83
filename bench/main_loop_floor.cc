// The floor under the hostile pages' figures: how long a main loop that
// does nothing goes between two ticks of a 10 ms timer on this machine, on
// the clock and in the thread's own CPU time, taken as the hostile pages'
// probe takes it (tests/gtk/main_loop_probe.h). A page costs the window
// what its figures reach above this.
//
// Usage: main_loop_floor [SECONDS]   (default 10)
// Prints one line as the hostile pages' report has them:
//   nothing - <longest gap ms> <longest busy ms> 0.0 0.0 0
#include <glib.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr guint kTickMilliseconds = 10;

std::int64_t ThreadCpuMicroseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

struct Probe {
  GMainLoop* loop;
  std::int64_t end_us;
  std::int64_t last_us;
  std::int64_t last_cpu_us;
  std::int64_t longest_us = 0;
  std::int64_t longest_busy_us = 0;
};

gboolean OnTick(gpointer data) {
  Probe& probe = *static_cast<Probe*>(data);
  const std::int64_t now = g_get_monotonic_time();
  const std::int64_t cpu = ThreadCpuMicroseconds();
  if (now - probe.last_us > probe.longest_us) probe.longest_us = now - probe.last_us;
  if (cpu - probe.last_cpu_us > probe.longest_busy_us)
    probe.longest_busy_us = cpu - probe.last_cpu_us;
  probe.last_us = now;
  probe.last_cpu_us = cpu;
  if (now < probe.end_us) return G_SOURCE_CONTINUE;
  g_main_loop_quit(probe.loop);
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: main_loop_floor [SECONDS]\n");
    return 2;
  }
  const std::int64_t start = g_get_monotonic_time();
  Probe probe{g_main_loop_new(nullptr, FALSE), start + std::int64_t{seconds} * G_USEC_PER_SEC,
              start, ThreadCpuMicroseconds()};
  g_timeout_add(kTickMilliseconds, OnTick, &probe);
  g_main_loop_run(probe.loop);
  g_main_loop_unref(probe.loop);
  std::printf("nothing - %.1f %.1f 0.0 0.0 0\n", static_cast<double>(probe.longest_us) / 1000.0,
              static_cast<double>(probe.longest_busy_us) / 1000.0);
  return 0;
}
