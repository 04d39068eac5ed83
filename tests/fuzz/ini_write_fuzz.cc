// Fuzzes WriteIniString. The input is the section, the key, the value
// and the file before the write, in that order, the first three each ended
// by a 0x1F byte; an input with fewer than three of them is all file, and
// gets section 主页, key homepage and value http://a/. After the write,
// ini_write_check.h decides whether the writer kept its promises.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_file.h"
#include "ini_write_check.h"
#include "storage/ini_file.h"

namespace tavern::fuzz {
namespace {

constexpr char kFieldEnd = '\x1F';

struct WriteInput {
  std::string_view section = "主页";
  std::string_view key = "homepage";
  std::string_view value = "http://a/";
  std::string_view file;
};

WriteInput Parse(std::string_view input) {
  std::string_view fields[3];
  std::string_view rest = input;
  for (std::string_view& field : fields) {
    const std::size_t end = rest.find(kFieldEnd);
    if (end == std::string_view::npos) return {.file = input};
    field = rest.substr(0, end);
    rest.remove_prefix(end + 1);
  }
  return {fields[0], fields[1], fields[2], rest};
}

}  // namespace
}  // namespace tavern::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavern;
  using namespace tavern::fuzz;
  const WriteInput input = Parse({reinterpret_cast<const char*>(data), size});
  const ScratchFile& file = ConfigFile();
  file.Fill(input.file);

  const std::string section(input.section);
  const std::string key(input.key);
  const ini_check::WriteCheck check(file.path(), {{"主页", "homepage"},
                                                  {"s", "k"},
                                                  {"s", "a"},
                                                  {"中文", "键"},
                                                  {section, "k"},
                                                  {section, "homepage"},
                                                  {"s", key}});
  const bool written = WriteIniString(file.path(), input.section, input.key, input.value);
  const std::string broken = check.Check(input.section, input.key, input.value, written);
  if (!broken.empty()) {
    Fail(broken + "\nsection \"" + Escaped(input.section) + "\" key \"" + Escaped(input.key) +
         "\" value \"" + Escaped(input.value) + "\" gave " + (written ? "true" : "false") +
         "\nbefore \"" + Escaped(check.before().value_or("")) + "\"\nafter  \"" +
         Escaped(ini_check::ReadWholeFile(file.path()).value_or("")) + "\"");
  }
  return 0;
}
