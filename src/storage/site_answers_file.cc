/*
 * Reads and writes the member's site answers as a text file of one answer a line. ReadSiteAnswers
 * loads the file through FileContent and keeps only lines that WriteSiteAnswers could have
 * written. A later line overwrites an earlier one for the same key. WriteSiteAnswers makes any
 * missing parent folders, then writes the map's lines through ReplacePrivateFile, whose result it
 * returns.
 */
#include "storage/site_answers_file.h"

#include <sys/stat.h>

#include <string_view>

#include "storage/atomic_file.h"

namespace tavern {
namespace {

constexpr std::string_view kAllow = "allow ";
constexpr std::string_view kDeny = "deny ";
// More than any member answers; a larger file is not ours.
constexpr std::size_t kLargestFile = 1 << 20;

// A key as WriteSiteAnswers writes it: no space or control character.
bool IsKey(std::string_view key) {
  if (key.empty()) return false;
  for (const char c : key) {
    if (static_cast<unsigned char>(c) <= ' ') return false;
  }
  // Requiring "://" refuses a bare word such as "allow x", so only origin-like keys count.
  return key.find("://") != std::string_view::npos;
}

}  // namespace

SiteAnswers ReadSiteAnswers(const std::string& path) {
  SiteAnswers answers;
  const FileContent file = FileContent::Read(path);
  // A file that was not read, or one that is too large, yields an empty map, so every site is
  // asked again.
  if (file.state() != FileContent::State::kRead || file.bytes().size() > kLargestFile) {
    return answers;
  }
  std::string_view rest = file.bytes();
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    // A last line with no '\n' is still read; rest becomes empty, which ends the loop.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.starts_with(kAllow) && IsKey(line.substr(kAllow.size()))) {
      answers[std::string(line.substr(kAllow.size()))] = true;
    } else if (line.starts_with(kDeny) && IsKey(line.substr(kDeny.size()))) {
      answers[std::string(line.substr(kDeny.size()))] = false;
    }
  }
  return answers;
}

bool WriteSiteAnswers(const std::string& path, const SiteAnswers& answers) {
  // Starting at index 1 keeps the root "/" from being passed to mkdir. Each prefix up to a slash
  // is made in turn: "/a/b/f" makes "/a", then "/a/b". mkdir's result is not checked.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0700);
  }
  std::string bytes;
  for (const auto& [key, allowed] : answers) {
    // A key that could not be read back is left out.
    if (!IsKey(key)) continue;
    bytes += allowed ? kAllow : kDeny;
    bytes += key;
    bytes += '\n';
  }
  return ReplacePrivateFile(path, bytes);
}

}  // namespace tavern
