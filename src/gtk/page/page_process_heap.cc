#include "gtk/page/page_process_heap.h"

#include <glib.h>

namespace tavern::gtk {

void KeepPageProcessHeapsInOneArena() {
  // The C library reads it when a process starts: this process keeps its
  // arenas, the processes it starts have one. A value set by the user wins.
  g_setenv("MALLOC_ARENA_MAX", "1", FALSE);
}

}  // namespace tavern::gtk
