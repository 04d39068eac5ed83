#include "gtk/page/process_watch/page_memory_watch.h"

#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "gtk/page/process_watch/page_process_pids.h"

namespace tavern::gtk {
namespace {

// A page's process is ended when it holds this much of its own (memory no
// other process shares); a page that allocates fast overshoots by what it
// takes in a second.
constexpr std::uint64_t kPageMemoryLimitBytes = std::uint64_t{3072} << 20;
constexpr guint kCheckSeconds = 1;
constexpr gint64 kLatelyMicroseconds = 5 * G_USEC_PER_SEC;

gint64 last_ended = 0;

// Resident memory of `pid` less what it shares with files and other
// processes; none once it has gone.
std::optional<std::uint64_t> OwnResidentBytes(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  std::uint64_t size = 0, resident = 0, shared = 0;
  if (!(statm >> size >> resident >> shared) || shared > resident) return std::nullopt;
  return (resident - shared) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

gboolean Check(gpointer /*data*/) {
  for (const pid_t child : PageProcessPids()) {
    const auto held = OwnResidentBytes(child);
    if (held && *held > kPageMemoryLimitBytes && kill(child, SIGKILL) == 0) {
      last_ended = g_get_monotonic_time();
    }
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace

void PageMemoryWatch::Start() { g_timeout_add_seconds(kCheckSeconds, Check, nullptr); }

bool PageMemoryWatch::EndedOneLately() {
  return last_ended != 0 && g_get_monotonic_time() - last_ended < kLatelyMicroseconds;
}

}  // namespace tavern::gtk
