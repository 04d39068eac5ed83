/*
 * Tests SafeFileName, which turns a suggested download name into one plain name that stays in its
 * folder, and FreeFileName, which, given a test for taken names, adds a number before the last
 * extension until a name is free. Both are table driven, each case named by CaseName().
 */
#include <gtest/gtest.h>

#include "core/case_name.h"

#include <set>
#include <string>

#include "text/file_name.h"

namespace tavern {
namespace {

struct SafeNameCase {
  const char* name;
  std::string suggested;
  std::string safe;
};

class SafeFileNameTest : public ::testing::TestWithParam<SafeNameCase> {};

// Slashes and backslashes become underscores, leading dots go, control bytes become underscores,
// blanks at the ends are trimmed, broken UTF-8 becomes U+FFFD, and a name with nothing left gets
// the default.
TEST_P(SafeFileNameTest, StaysInItsFolderAndInSight) {
  EXPECT_EQ(SafeFileName(GetParam().suggested), GetParam().safe);
}

// Long names are cut to 200 bytes keeping the extension: 196 a's plus ".zip". For the Chinese name
// that is 2 + 195 + 3 = 200 bytes, 65 characters of three bytes, since a 66th would pass 200.
INSTANTIATE_TEST_SUITE_P(
    Cases, SafeFileNameTest,
    ::testing::Values(SafeNameCase{"PlainNameKept", "游戏补丁 v2.zip", "游戏补丁 v2.zip"},
                      SafeNameCase{"ParentFolderGoes", "../../.bashrc", "_.._.bashrc"},
                      SafeNameCase{"AbsolutePathGoes", "/etc/passwd", "_etc_passwd"},
                      SafeNameCase{"BackslashesGo", "..\\windows\\a.exe", "_windows_a.exe"},
                      SafeNameCase{"HiddenNameShown", ".profile", "profile"},
                      SafeNameCase{"ControlCharactersGo", std::string("a\nb\0c.txt", 9),
                                   "a_b_c.txt"},
                      SafeNameCase{"SpacesAtTheEndsGo", "  a.txt  ", "a.txt"},
                      SafeNameCase{"OnlyDotsGetTheDefault", "..", "下载"},
                      SafeNameCase{"EmptyGetsTheDefault", "", "下载"},
                      SafeNameCase{"BrokenUtf8Mended", "a\xFF.txt", "a\xEF\xBF\xBD.txt"},
                      SafeNameCase{"LongNameCutKeepingItsExtension", std::string(300, 'a') + ".zip",
                                   std::string(196, 'a') + ".zip"},
                      // 2 + 66 characters of 3 bytes: the cut never splits one.
                      SafeNameCase{"LongChineseNameCutAtACharacter",
                                   "ab" +
                                       [] {
                                         std::string s;
                                         for (int i = 0; i < 80; ++i) s += "文";
                                         return s;
                                       }() +
                                       ".7z",
                                   "ab" +
                                       [] {
                                         std::string s;
                                         for (int i = 0; i < 65; ++i) s += "文";
                                         return s;
                                       }() +
                                       ".7z"}),
    CaseName());

struct FreeNameCase {
  const char* name;
  std::string wanted;
  std::set<std::string> taken;
  std::string free;
};

class FreeFileNameTest : public ::testing::TestWithParam<FreeNameCase> {};

TEST_P(FreeFileNameTest, NeverNamesATakenFile) {
  const FreeNameCase& c = GetParam();
  // count gives 0 or 1, used as whether the name is taken.
  const auto free = FreeFileName(c.wanted, [&](const std::string& n) { return c.taken.count(n); });
  EXPECT_EQ(free, c.free);
}

// The number goes before the last dot only, so "a.tar.gz" becomes "a.tar (1).gz"; with no dot it
// goes at the end, and it counts up past numbers already taken.
INSTANTIATE_TEST_SUITE_P(
    Cases, FreeFileNameTest,
    ::testing::Values(FreeNameCase{"FreeNameKept", "a.zip", {"b.zip"}, "a.zip"},
                      FreeNameCase{"FirstNumber", "a.zip", {"a.zip"}, "a (1).zip"},
                      FreeNameCase{"NextNumber", "a.zip", {"a.zip", "a (1).zip"}, "a (2).zip"},
                      FreeNameCase{
                          "NumberAfterTheLastDot", "a.tar.gz", {"a.tar.gz"}, "a.tar (1).gz"},
                      FreeNameCase{"NoExtension", "readme", {"readme"}, "readme (1)"}),
    CaseName());

TEST(FreeFileNameTest, GivesUpWhenEveryNumberIsTaken) {
  // When every candidate is taken, nullopt comes back instead of a name, so the numbering stops
  // somewhere.
  EXPECT_EQ(FreeFileName("a.zip", [](const std::string&) { return true; }), std::nullopt);
}

}  // namespace
}  // namespace tavern
