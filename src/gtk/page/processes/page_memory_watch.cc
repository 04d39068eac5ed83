#include "gtk/page/processes/page_memory_watch.h"

#include <glib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace tavern::gtk {
namespace {

// A page's process is ended when it holds this much of its own (memory no
// other process shares); a page that allocates fast overshoots by what it
// takes in a second.
constexpr std::uint64_t kPageMemoryLimitBytes = std::uint64_t{3072} << 20;
constexpr guint kCheckSeconds = 1;
constexpr gint64 kLatelyMicroseconds = 5 * G_USEC_PER_SEC;
// What /proc/PID/comm reads for the engine's page processes (15 characters at most).
constexpr std::string_view kPageProcessName = "WebKitWebProces";

gint64 last_ended = 0;

// The engine starts its processes from the main thread, whose list of
// children the kernel keeps apart from the other threads'; so does bwrap.
std::vector<pid_t> ChildrenOf(pid_t parent) {
  std::vector<pid_t> children;
  const std::string task = std::to_string(parent);
  std::ifstream list("/proc/" + task + "/task/" + task + "/children");
  for (pid_t child = 0; list >> child;) children.push_back(child);
  return children;
}

bool IsPageProcess(pid_t pid) {
  std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
  std::string name;
  std::getline(comm, name);
  return name == kPageProcessName;
}

// The engine's page processes: children of this one, or, in the sandbox,
// further down under the sandbox's own processes.
std::vector<pid_t> PageProcesses() {
  std::vector<pid_t> found;
  std::vector<pid_t> below = ChildrenOf(getpid());
  while (!below.empty()) {
    const pid_t pid = below.back();
    below.pop_back();
    if (IsPageProcess(pid)) {
      found.push_back(pid);
    } else {
      const std::vector<pid_t> children = ChildrenOf(pid);
      below.insert(below.end(), children.begin(), children.end());
    }
  }
  return found;
}

// Resident memory of `pid` less what it shares with files and other
// processes; none once it has gone.
std::optional<std::uint64_t> OwnResidentBytes(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  std::uint64_t size = 0, resident = 0, shared = 0;
  if (!(statm >> size >> resident >> shared) || shared > resident) return std::nullopt;
  return (resident - shared) * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

gboolean Check(gpointer /*data*/) {
  for (const pid_t child : PageProcesses()) {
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
