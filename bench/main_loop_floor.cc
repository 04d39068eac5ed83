// The floor under the hostile pages' figures: the hostile pages' probe
// (tests/gtk/main_loop_probe.h) in a program that runs a main loop and
// nothing else. A page costs the window what its figures reach above this.
//
// Usage: main_loop_floor [SECONDS]   (default 10)
// Prints one line as the hostile pages' report has them:
//   nothing - <longest gap ms> <longest busy ms> 0.0 0.0 0 <gaps over 100 ms>
#include <glib.h>

#include <cstdio>
#include <cstdlib>

#include "gtk/main_loop_probe.h"

namespace {

gboolean Quit(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_REMOVE;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  if (seconds <= 0) {
    std::fprintf(stderr, "usage: main_loop_floor [SECONDS]\n");
    return 2;
  }
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  double gap_ms = 0;
  double busy_ms = 0;
  int slow_gaps = 0;
  {
    tavern::testing::MainLoopProbe probe;
    g_timeout_add_seconds(static_cast<guint>(seconds), Quit, loop);
    g_main_loop_run(loop);
    gap_ms = probe.LongestGapMs();
    busy_ms = probe.LongestBusyMs();
    slow_gaps = probe.SlowGaps();
  }
  g_main_loop_unref(loop);
  std::printf("nothing - %.1f %.1f 0.0 0.0 0 %d\n", gap_ms, busy_ms, slow_gaps);
  return 0;
}
