#include "gtk/page/process_watch/thread_times.h"

#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace tavern::gtk {
namespace {

// The fields of a stat file after the command name, which may hold spaces
// and parentheses and ends at the last ')'.
std::vector<std::string> StatFields(const std::string& folder) {
  std::ifstream in(folder + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream rest(stat.substr(close + 1));
  return {std::istream_iterator<std::string>(rest), std::istream_iterator<std::string>()};
}

}  // namespace

std::optional<ThreadTimes> ReadThreadTimes(pid_t pid, pid_t tid) {
  const std::string folder = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(tid);
  const std::vector<std::string> fields = StatFields(folder);
  // State [0], user and system time in clock ticks [11] and [12].
  if (fields.size() < 13 || fields[0].empty()) return std::nullopt;
  ThreadTimes times;
  times.state = fields[0][0];
  std::ifstream schedstat(folder + "/schedstat");
  if (!(schedstat >> times.ran_ns >> times.waited_ns)) {
    static const long ticks = sysconf(_SC_CLK_TCK);
    times.ran_ns = (std::stoll(fields[11]) + std::stoll(fields[12])) * (1000000000 / ticks);
    times.waited_ns = 0;
  }
  return times;
}

}  // namespace tavern::gtk
