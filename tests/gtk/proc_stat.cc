/*
 * Finds processes through Linux /proc. StatFields splits a stat file after its command name, and
 * LiveChildrenOf scans every numeric /proc entry, keeping the non-zombies whose parent field
 * matches. LiveDescendantsOf repeats that level by level. PageProcessesUnder keeps the descendants
 * whose program path ends in the engine's page process name, and InItsOwnProcessNamespace reads
 * the NSpid line of a process's status.
 */
#include "gtk/proc_stat.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tavern::testing {

std::vector<std::string> StatFields(const std::string& proc_folder) {
  std::string stat;
  try {
    std::ifstream in(proc_folder + "/stat");
    stat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    // The process ended while its file was read.
    return {};
  }
  // The command name may hold spaces and parentheses; it ends at the last ')'.
  const std::size_t close = stat.rfind(')');
  // A file that could not be read leaves the string empty, so no ')' is found and the result is
  // empty.
  if (close == std::string::npos) return {};
  std::istringstream rest(stat.substr(close + 1));
  return {std::istream_iterator<std::string>(rest), std::istream_iterator<std::string>()};
}

std::vector<int> LiveChildrenOf(int parent) {
  std::vector<int> children;
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::vector<std::string> fields = StatFields(entry.path().string());
    // A stat file that vanished gives fewer than 2 fields and is skipped. So are zombies, whose
    // state field [0] is "Z".
    if (fields.size() < 2 || fields[0] == "Z" || std::stoi(fields[1]) != parent) continue;
    children.push_back(std::stoi(name));
  }
  return children;
}

std::vector<int> LiveDescendantsOf(int ancestor) {
  std::vector<int> found = LiveChildrenOf(ancestor);
  // The loop is by index because found grows while it runs; an insert would invalidate iterators.
  // It ends once a generation adds no children.
  for (std::size_t i = 0; i < found.size(); ++i) {
    const std::vector<int> below = LiveChildrenOf(found[i]);
    found.insert(found.end(), below.begin(), below.end());
  }
  return found;
}

std::vector<int> PageProcessesUnder(int ancestor) {
  std::vector<int> found;
  for (const int pid : LiveDescendantsOf(ancestor)) {
    std::ifstream command("/proc/" + std::to_string(pid) + "/cmdline");
    std::string program;
    // The arguments in cmdline are separated by NUL bytes, so the first read stops at the program
    // path.
    std::getline(command, program, '\0');
    if (program.ends_with("WebKitWebProcess")) found.push_back(pid);
  }
  return found;
}

bool InItsOwnProcessNamespace(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // NSpid lists one number per namespace level, so a space or tab found past column 7 means a
    // second number follows. For example, "NSpid:\t812\t1" gives true. With no such line, the
    // result is false.
    if (line.rfind("NSpid:", 0) == 0) return line.find_first_of(" \t", 7) != std::string::npos;
  }
  return false;
}

}  // namespace tavern::testing
