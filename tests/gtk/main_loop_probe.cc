#include "gtk/main_loop_probe.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace tavern::testing {

constexpr guint kTickMilliseconds = 10;

MainLoopProbe::MainLoopProbe()
    : source_(g_timeout_add(kTickMilliseconds, &MainLoopProbe::OnTick, this)),
      last_us_(g_get_monotonic_time()) {}

MainLoopProbe::~MainLoopProbe() { g_source_remove(source_); }

gboolean MainLoopProbe::OnTick(gpointer data) {
  auto* probe = static_cast<MainLoopProbe*>(data);
  const std::int64_t now = g_get_monotonic_time();
  if (now - probe->last_us_ > probe->longest_us_) probe->longest_us_ = now - probe->last_us_;
  probe->last_us_ = now;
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
    const long kib = std::atol(line.c_str() + colon + 1);
    if (name == "Pss") memory.pss_kib = kib;
    if (name == "Private_Clean" || name == "Private_Dirty") memory.private_kib += kib;
  }
  return memory;
}

}  // namespace tavern::testing
