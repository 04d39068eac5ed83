#include "gtk/page/process_watch/page_process_pids.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace tavern::gtk {
namespace {

// What /proc/PID/comm reads for the engine's page processes (15 characters at most).
constexpr std::string_view kPageProcessName = "WebKitWebProces";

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

// The pid of `pid` in its innermost pid namespace: the last of its NSpid line.
long long InnermostPid(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("NSpid:", 0) != 0) continue;
    std::istringstream fields(line.substr(6));
    long long last = 0;
    for (long long value = 0; fields >> value;) last = value;
    return last;
  }
  return 0;
}

}  // namespace

std::vector<pid_t> PageProcessPids() {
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

pid_t PageProcessPid(const std::string& pid_namespace, long long inner_pid) {
  if (pid_namespace.empty() || inner_pid <= 0) return 0;
  for (const pid_t pid : PageProcessPids()) {
    std::error_code error;
    const auto link =
        std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/ns/pid", error);
    if (!error && link == pid_namespace && InnermostPid(pid) == inner_pid) return pid;
  }
  return 0;
}

}  // namespace tavern::gtk
