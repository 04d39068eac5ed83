/*
 * Tests ReadIniString(path, section, key, max_length), which gives one value of an INI file as
 * UTF-8, or empty text when the file, section or key is missing or cannot be read. Each case
 * writes its file into a fresh ScratchDirectory and compares the result. The tables cover lookup
 * rules, encodings (GBK, GB18030, UTF-8 with or without BOM), cutting to max_length without
 * splitting a character, and paths that name no readable file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include "core/case_name.h"

#include <functional>
#include <random>
#include <string>
#include <string_view>

#include "core/ini_test_files.h"
#include "storage/ini_file.h"

namespace tavern {
namespace {

using ini_test::ScratchDirectory;

std::string Repeat(std::string_view text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out.append(text);
  return out;
}

// The fixed seed gives the same bytes on every run, so a failing garbage case can be repeated.
std::string RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

// GBK spellings.
const std::string kGbkHome(ini_test::kGbkHomeSection);
const std::string kGbkChinese = "\xD6\xD0\xCE\xC4";  // 中文
const std::string kGbkOther = "\xC6\xE4\xCB\xFB";    // 其他
// Full-width spaces are not trimmed: FullWidthSpacesKept keeps them at both ends.
const std::string kGbkIdeographicSpace = "\xA1\xA1";

struct ReadCase {
  const char* name;
  std::string file;
  std::string expected;
  // Section and key are given in UTF-8 even when the file is GBK.
  std::string section = "主页";
  std::string key = "homepage";
  int max_length = kMaxIniValueLength;
};

// gtest prints a parameter with PrintTo, so failures show the case name instead of its bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class IniReadCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniReadCases, GivesTheValueAsTheProgramExpects) {
  const ReadCase& c = GetParam();
  ScratchDirectory directory;
  directory.Write("config.ini", c.file);
  // max_length is passed only here; the unreadable cases use the default.
  EXPECT_EQ(ReadIniString(directory.Path("config.ini"), c.section, c.key, c.max_length),
            c.expected);
}

// Only the first section of a name is searched, so a key found only in a later same-named section
// gives empty. A key before any section counts for none, a line with no "=" is skipped, and the
// first matching key wins whatever its case. Quotes come off only as a matching pair around the
// whole value after blanks are trimmed, and blanks inside them stay. CR, LF and CRLF all end a
// line, and a NUL ends the value.
INSTANTIATE_TEST_SUITE_P(
    Lookup, IniReadCases,
    ::testing::Values(
        ReadCase{"MissingSection", "[" + kGbkOther + "]\r\nhomepage=http://a/\r\n", ""},
        ReadCase{"MissingKey", "[" + kGbkHome + "]\r\nother=http://a/\r\n", ""},
        ReadCase{"KeyBeforeAnySection", "homepage=http://a/\r\n[" + kGbkHome + "]\r\n", ""},
        ReadCase{"KeyOnlyInALaterSection",
                 "[" + kGbkHome + "]\r\na=1\r\n[b]\r\nhomepage=http://a/\r\n", ""},
        ReadCase{"LineWithoutEqualsIsNoKey",
                 "[" + kGbkHome + "]\r\nhomepage\r\nhomepage=http://a/\r\n", "http://a/"},
        ReadCase{"CommentLine", "[" + kGbkHome + "]\r\n;homepage=x\r\nhomepage=y\r\n", "y"},
        ReadCase{"EmptyFile", "", ""},
        ReadCase{"BlankValue", "[" + kGbkHome + "]\r\nhomepage= \t \r\n", ""},
        ReadCase{"BlanksAroundNamesAndValue",
                 " \t[ \t" + kGbkHome + " ] \t\r\n \t homepage \t= \thttp://a/ b \t\r\n",
                 "http://a/ b"},
        ReadCase{"FullWidthSpacesKept",
                 "[" + kGbkHome + "]\r\nhomepage=" + kGbkIdeographicSpace + "http://a/" +
                     kGbkIdeographicSpace + "\r\n",
                 "　http://a/　"},
        ReadCase{"DoubleQuotes", "[" + kGbkHome + "]\r\nhomepage=\" http://a/ \"\r\n",
                 " http://a/ "},
        ReadCase{"SingleQuotes", "[" + kGbkHome + "]\r\nhomepage='http://a/'\r\n", "http://a/"},
        ReadCase{"UnmatchedQuotesStay", "[" + kGbkHome + "]\r\nhomepage=\"http://a/'\r\n",
                 "\"http://a/'"},
        ReadCase{"LoneQuoteStays", "[" + kGbkHome + "]\r\nhomepage=\"\r\n", "\""},
        ReadCase{"KeyInMixedCase", "[" + kGbkHome + "]\r\nHomePage=http://a/\r\n", "http://a/",
                 "主页", "HOMEPAGE"},
        ReadCase{"SectionInMixedCase", "[mAiN]\r\nhomepage=http://a/\r\n", "http://a/", "Main"},
        // 乤 is 81 61 and 丄 is 81 41 in GBK: a second byte is no letter.
        ReadCase{"SecondByteOfACharacterIsNoLetter", "[\x81\x61]\r\nhomepage=http://a/\r\n", "",
                 "丄"},
        ReadCase{"CharacterEndingInABracket", "[\x81\x5D]\r\nhomepage=http://a/\r\n", "http://a/",
                 "乚"},
        ReadCase{"FirstKeyWins", "[" + kGbkHome + "]\r\nhomepage=a\r\nHOMEPAGE=b\r\n", "a"},
        ReadCase{"FirstSectionWins",
                 "[" + kGbkHome + "]\r\nhomepage=a\r\n[" + kGbkHome + "]\r\nhomepage=b\r\n", "a"},
        ReadCase{"LaterSectionOfTheSameNameIsNotLookedAt",
                 "[" + kGbkHome + "]\r\nx=1\r\n[" + kGbkHome + "]\r\nhomepage=b\r\n", ""},
        ReadCase{"CrLfLines", "[a]\r\nx=1\r\n[" + kGbkHome + "]\r\nhomepage=http://a/\r\n",
                 "http://a/"},
        ReadCase{"LfLines", "[a]\nx=1\n[" + kGbkHome + "]\nhomepage=http://a/\n", "http://a/"},
        ReadCase{"CrLines", "[a]\rx=1\r[" + kGbkHome + "]\rhomepage=http://a/\r", "http://a/"},
        ReadCase{"NoFinalLineEnding", "[" + kGbkHome + "]\r\nhomepage=http://a/", "http://a/"},
        ReadCase{"ValueEndsAtNul",
                 "[" + kGbkHome + "]\r\nhomepage=http://a/" + std::string(1, '\0') + "b\r\n",
                 "http://a/"}),
    CaseName());

// A file without a BOM may still be read as UTF-8, and one with a BOM is read as UTF-8 even with a
// stray byte. A byte that fits neither becomes U+FFFD and the rest is still read; random bytes
// hold no section, but a valid section among random bytes is still found.
INSTANTIATE_TEST_SUITE_P(
    Encodings, IniReadCases,
    ::testing::Values(
        ReadCase{"Gbk", "[" + kGbkHome + "]\r\nhomepage=http://a/" + kGbkChinese + "\r\n",
                 "http://a/中文"},
        ReadCase{"Utf8", "; 注释\r\n[主页]\r\nhomepage=http://a/中文\r\n", "http://a/中文"},
        ReadCase{"Utf8WithBom", "\xEF\xBB\xBF[主页]\r\nhomepage=http://a/中文\r\n",
                 "http://a/中文"},
        ReadCase{"Utf8WithBomAndAsciiOnly", "\xEF\xBB\xBF[Main]\r\nhomepage=http://a/\r\n",
                 "http://a/", "Main"},
        ReadCase{"GbkWithABrokenCharacter",
                 "[" + kGbkHome + "]\r\nhomepage=a\xFF" + "b" + kGbkChinese + "\r\n",
                 "a\xEF\xBF\xBD"
                 "b中文"},
        ReadCase{"Utf8WithBomAndAByteThatIsNoUtf8",
                 "\xEF\xBB\xBF[主页]\r\nhomepage=a\xFF"
                 "b中文\r\n",
                 "a\xEF\xBF\xBD"
                 "b中文"},
        ReadCase{"Garbage", RandomBytes(64 * 1024, 1), ""},
        ReadCase{"GarbageAroundTheKey",
                 RandomBytes(4096, 2) + "\r\n[" + kGbkHome + "]\r\nhomepage=http://a/\r\n" +
                     RandomBytes(4096, 3),
                 "http://a/"}),
    CaseName());

// With the default limit, 10240 a's come back as 10239, with or without quotes around them, and so
// do 4 MiB of them. In GBK, 2560 pairs are 10240 bytes; the last character would reach the limit,
// so the value ends with 中 at 10238 bytes, while a leading "a" makes it 10239. A limit of 3 keeps
// only 中, two GBK bytes, and 0 gives empty.
INSTANTIATE_TEST_SUITE_P(
    Length, IniReadCases,
    ::testing::Values(
        ReadCase{"AsciiAtTheLimit", "[" + kGbkHome + "]\r\nhomepage=" + std::string(10239, 'a'),
                 std::string(10239, 'a')},
        ReadCase{"AsciiOverTheLimit",
                 "[" + kGbkHome + "]\r\nhomepage=" + std::string(10240, 'a') + "\r\n",
                 std::string(10239, 'a')},
        ReadCase{"GbkCutBeforeACharacter",
                 "[" + kGbkHome + "]\r\nhomepage=" + Repeat(kGbkChinese, 2560) + "\r\n",
                 Repeat("中文", 2559) + "中"},
        ReadCase{"GbkCutAtTheLimit",
                 "[" + kGbkHome + "]\r\nhomepage=a" + Repeat(kGbkChinese, 2560) + "\r\n",
                 "a" + Repeat("中文", 2559) + "中"},
        ReadCase{"Utf8CutBeforeACharacter", "[主页]\r\nhomepage=" + Repeat("中文", 2560) + "\r\n",
                 Repeat("中文", 2559) + "中"},
        // U+1F600 takes four bytes in UTF-8 and in GB18030 (94 39 FC 36).
        ReadCase{"Utf8FourByteCharacters",
                 "[主页]\r\nhomepage=" + Repeat("\U0001F600", 5120) + "\r\n",
                 Repeat("\U0001F600", 5119)},
        ReadCase{"Gb18030FourByteCharacters",
                 "[" + kGbkHome + "]\r\nhomepage=" + Repeat("\x94\x39\xFC\x36", 5120) + "\r\n",
                 Repeat("\U0001F600", 5119)},
        ReadCase{"QuotesGoBeforeTheCut",
                 "[" + kGbkHome + "]\r\nhomepage=\"" + std::string(10240, 'a') + "\"\r\n",
                 std::string(10239, 'a')},
        ReadCase{"VeryLongValue",
                 "[" + kGbkHome + "]\r\nhomepage=" + std::string(4 << 20, 'a') + "\r\n",
                 std::string(10239, 'a')},
        ReadCase{"SmallerLimit", "[" + kGbkHome + "]\r\nhomepage=" + kGbkChinese + "\r\n", "中",
                 "主页", "homepage", 3},
        ReadCase{"ZeroLimit", "[" + kGbkHome + "]\r\nhomepage=a\r\n", "", "主页", "homepage", 0}),
    CaseName());

// A config.ini path that names no file to read, and what makes it so.
struct UnreadableCase {
  const char* name;
  // Prepares the scratch folder; gives the path.
  std::function<std::string(const ScratchDirectory&)> prepare;
};

void PrintTo(const UnreadableCase& c, std::ostream* out) { *out << c.name; }

class IniReadUnreadable : public ::testing::TestWithParam<UnreadableCase> {};

// A missing file, a folder, a path through a plain file and a pipe all give empty; the pipe has no
// writer, so the read must not block on opening it.
TEST_P(IniReadUnreadable, GivesEmptyTextWithoutWaiting) {
  ScratchDirectory directory;
  EXPECT_EQ(ReadIniString(GetParam().prepare(directory), "主页", "homepage"), "");
}

INSTANTIATE_TEST_SUITE_P(
    Paths, IniReadUnreadable,
    ::testing::Values(
        UnreadableCase{"Missing", [](const ScratchDirectory& d) { return d.Path("config.ini"); }},
        UnreadableCase{"OfAFolder",
                       [](const ScratchDirectory& d) {
                         mkdir(d.Path("config.ini").c_str(), 0755);
                         return d.Path("config.ini");
                       }},
        UnreadableCase{"ThroughAFile",
                       [](const ScratchDirectory& d) {
                         d.Write("plain", "[主页]\r\nhomepage=http://a/\r\n");
                         // A path that continues past a plain file cannot be opened, though the
                         // file itself holds the key.
                         return d.Path("plain") + "/config.ini";
                       }},
        UnreadableCase{"OfAPipe",
                       [](const ScratchDirectory& d) {
                         mkfifo(d.Path("config.ini").c_str(), 0644);
                         return d.Path("config.ini");
                       }}),
    CaseName());

TEST(IniRead, LargeFileHoldingTheKeyGivesItsValue) {
  ScratchDirectory directory;
  // The key sits after more than 32 MiB of filler in another section, so reading must not give up
  // before that size.
  std::string file = "[" + kGbkOther + "]\r\n";
  const std::string filler = "filler=" + std::string(100, 'x') + "\r\n";
  while (file.size() < (32u << 20)) file += filler;
  file += "[" + kGbkHome + "]\r\n" + filler + "homepage=http://a/" + kGbkChinese + "\r\n";
  directory.Write("config.ini", file);
  EXPECT_EQ(ReadIniString(directory.Path("config.ini"), "主页", "homepage"), "http://a/中文");
}

TEST(IniRead, LargeGarbageFileGivesEmptyText) {
  ScratchDirectory directory;
  // 32 MiB of random bytes hold no usable section and give empty text.
  directory.Write("config.ini", RandomBytes(32u << 20, 4));
  EXPECT_EQ(ReadIniString(directory.Path("config.ini"), "主页", "homepage"), "");
}

}  // namespace
}  // namespace tavern
