// The writer against files and values made at random from pieces that
// config.ini files hold: for each, the file keeps every byte outside the
// one changed line and reads back the value written, or the call gives
// false and leaves it as it was (fuzz/ini_write_check.h says which).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/ini_test_files.h"
#include "fuzz/fuzz_file.h"
#include "fuzz/ini_write_check.h"
#include "storage/ini_file.h"

namespace tavern {
namespace {

using ini_test::ScratchDirectory;

class RandomIni {
 public:
  explicit RandomIni(unsigned seed) : random_(seed) {}

  template <class T>
  const T& Pick(const std::vector<T>& from) {
    return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random_)];
  }
  bool OneIn(int n) { return std::uniform_int_distribution<int>(1, n)(random_) == 1; }

  // A name as files and callers spell them: ASCII, UTF-8 or GBK, with
  // blanks and letter case that do not matter.
  std::string Name() {
    return Pick<std::string>({"主页", "\xD6\xF7\xD2\xB3", "s", "S", " s\t", "homepage", "HomePage",
                              "k", "中文", "\xD6\xD0\xCE\xC4", "a b"});
  }

  std::string Value() {
    std::string value;
    const int pieces = std::uniform_int_distribution<int>(0, 4)(random_);
    for (int i = 0; i < pieces; ++i) {
      value += Pick<std::string>({"http://a/", "中文", "小", " ", "\"", "'", "=", "[x]", ";",
                                  "\r\n", "\r", "\n", std::string(1, '\0'), "　", "\xFF",
                                  std::string(300, 'v')});
    }
    return value;
  }

  std::string File() {
    std::string file = OneIn(8) ? "\xEF\xBB\xBF" : "";
    const std::string ending = Pick<std::string>({"\r\n", "\n", "\r"});
    const int lines = std::uniform_int_distribution<int>(0, 8)(random_);
    for (int i = 0; i < lines; ++i) {
      switch (std::uniform_int_distribution<int>(0, 5)(random_)) {
        case 0:
          file.append("[").append(Name()).append("]");
          break;
        case 1:
        case 2:
          file += Name() + "=" + Value();
          break;
        case 3:
          file += "; " + Pick<std::string>({"注释", "\xD7\xA2\xCA\xCD", "\xD0\xA1", "note"});
          break;
        case 4:
          break;  // an empty line
        default:
          file += Pick<std::string>({"\x81", "\xD6", "\xE4\xB8", "junk", "=", "[", "]"});
      }
      // Now and then a line ends otherwise than the file's first, or not at all.
      if (i + 1 < lines || !OneIn(3)) file += OneIn(6) ? Pick<std::string>({"\r\n", "\n"}) : ending;
    }
    return file;
  }

 private:
  std::mt19937 random_;
};

TEST(IniWriteProperty, KeepsEveryOtherByteAndReadsBackOrLeavesTheFile) {
  constexpr unsigned kFiles = 3000;
  int written = 0;
  for (unsigned seed = 1; seed <= kFiles; ++seed) {
    RandomIni random(seed);
    ScratchDirectory directory;
    const std::string path = directory.Path("config.ini");
    if (!random.OneIn(10)) directory.Write("config.ini", random.File());
    const std::string section = random.Name();
    const std::string key = random.Name();
    const std::string value = random.Value();
    const ini_check::WriteCheck check(
        path, {{"主页", "homepage"}, {"s", "k"}, {"中文", "a b"}, {section, "k"}});

    const bool ok = WriteIniString(path, section, key, value);

    const std::string broken = check.Check(section, key, value, ok);
    ASSERT_EQ(broken, "") << "seed " << seed << ": [" << fuzz::Escaped(section) << "] "
                          << fuzz::Escaped(key) << " = \"" << fuzz::Escaped(value)
                          << "\"\nbefore \"" << fuzz::Escaped(check.before().value_or(""))
                          << "\"\nafter  \""
                          << fuzz::Escaped(ini_check::ReadWholeFile(path).value_or("")) << "\"";
    written += ok ? 1 : 0;
  }
  // The cases must mostly write, or the property says little.
  EXPECT_GT(written, static_cast<int>(kFiles) / 2);
}

}  // namespace
}  // namespace tavern
