#include "gtk/page/processes/page_process_heap.h"

namespace tavern::gtk {
namespace {

constexpr char kArenas[] = "MALLOC_ARENA_MAX";
bool set_here = false;

}  // namespace

void KeepPageProcessHeapsInOneArena() {
  // The C library reads it when a process starts: this process keeps its
  // arenas, the processes it starts have one.
  if (g_getenv(kArenas) != nullptr) return;
  g_setenv(kArenas, "1", TRUE);
  set_here = true;
}

void LeavePageProcessHeapsOut(GAppLaunchContext* context) {
  if (set_here) g_app_launch_context_unsetenv(context, kArenas);
}

}  // namespace tavern::gtk
