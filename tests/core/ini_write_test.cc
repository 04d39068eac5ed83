/*
 * Checks WriteIniString end to end against real files in a scratch folder. Table rows give a
 * file's bytes before a write, the value written, the exact bytes expected after, and what
 * ReadIniString then returns. Other tables cover inputs that must be refused, paths that cannot be
 * written and paths that can, asking MayReplaceFile beforehand and comparing the folder's contents
 * so that no leftover file goes unnoticed. Separate tests cap the file size to act like a full
 * disk, drop root's file-override capabilities so that permission bits apply, and check modes, the
 * umask, symbolic links and a large file.
 */
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/case_name.h"

#include "core/ini_test_files.h"
#include "storage/atomic_file.h"
#include "storage/ini_file.h"

namespace tavern {
namespace {

using ini_test::ScratchDirectory;

// GBK spellings.
const std::string kHome(ini_test::kGbkHomeSection);
const std::string kGbkChinese = "\xD6\xD0\xCE\xC4";  // 中文
const std::string kGbkOther = "\xC6\xE4\xCB\xFB";    // 其他
const std::string kGbkNote = "\xD7\xA2\xCA\xCD";     // 注释

// One table row. Section and key default to the names most rows use, so a row lists them after
// read_back only when it needs others, as MixedCaseNames does.
struct WriteCase {
  const char* name;
  std::optional<std::string> before;  // none: there is no file yet
  std::string value;
  // The exact bytes expected on disk, so line endings, blanks and encoding are all compared, not
  // just the key's value.
  std::string after;
  std::string read_back;
  std::string section = "主页";
  std::string key = "homepage";
};

// gtest calls PrintTo for a failing parameter, so a failure shows the row's name rather than its
// raw bytes.
void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class IniWriteCases : public ::testing::TestWithParam<WriteCase> {};

TEST_P(IniWriteCases, ChangesOnlyTheKeysLineAndReadsBack) {
  const WriteCase& c = GetParam();
  ScratchDirectory directory;
  if (c.before) directory.Write("config.ini", *c.before);
  const std::string path = directory.Path("config.ini");

  ASSERT_TRUE(WriteIniString(path, c.section, c.key, c.value));

  EXPECT_EQ(directory.Read("config.ini"), c.after);
  // The section and key are passed in UTF-8 even when the file spells them in GBK, so the
  // read-back also checks that names match across encodings.
  EXPECT_EQ(ReadIniString(path, c.section, c.key), c.read_back);
  // A set holding only config.ini means no temporary or backup file is left beside it after the
  // write.
  EXPECT_EQ(directory.Entries(), std::set<std::string>{"config.ini"});
}

// Rows on where the key's line goes. An existing key line is rewritten in place. A missing key
// goes right after the section's last key line, ahead of blank and comment lines, or right after
// the section line. A missing section is appended at the end. In AddsTheKeyAfterTheSectionsLastKey
// the new line lands between a=1 and the blank line, so "; note=1" and [x] keep their places. Only
// the first of two equal sections is changed, and a key before any section does not count.
INSTANTIATE_TEST_SUITE_P(
    Placement, IniWriteCases,
    ::testing::Values(
        WriteCase{"NewFile", std::nullopt, "http://a/", "[" + kHome + "]\r\nhomepage=http://a/\r\n",
                  "http://a/"},
        WriteCase{"EmptyFile", "", "http://a/", "[" + kHome + "]\r\nhomepage=http://a/\r\n",
                  "http://a/"},
        WriteCase{"ReplacesTheValueOnly",
                  "; " + kGbkNote + "\r\n[" + kGbkOther + "]\r\nhomepage=keep\r\n\r\n[" + kHome +
                      "]\r\nfirst=1\r\nhomepage=http://old/\r\nlast=2\r\n\r\n",
                  "http://new/",
                  "; " + kGbkNote + "\r\n[" + kGbkOther + "]\r\nhomepage=keep\r\n\r\n[" + kHome +
                      "]\r\nfirst=1\r\nhomepage=http://new/\r\nlast=2\r\n\r\n",
                  "http://new/"},
        WriteCase{"KeepsTheLinesOwnSpellingAndEnding",
                  "[" + kHome + "]\r\n \tHomePage = \"http://old/\"  \nnext=1\r\n", "http://new/",
                  "[" + kHome + "]\r\n \tHomePage = http://new/\nnext=1\r\n", "http://new/"},
        WriteCase{"AddsTheKeyAfterTheSectionsLastKey",
                  "[" + kHome + "]\r\na=1\r\n\r\n; note=1\r\n[x]\r\nb=2\r\n", "http://a/",
                  "[" + kHome + "]\r\na=1\r\nhomepage=http://a/\r\n\r\n; note=1\r\n[x]\r\nb=2\r\n",
                  "http://a/"},
        WriteCase{"AddsTheKeyAfterAnEmptySectionsLine", "[" + kHome + "]\r\n\r\n[x]\r\n",
                  "http://a/", "[" + kHome + "]\r\nhomepage=http://a/\r\n\r\n[x]\r\n", "http://a/"},
        WriteCase{"AddsTheKeyAfterALastLineWithoutEnding", "[x]\na=1\n[" + kHome + "]\nb=2",
                  "http://a/", "[x]\na=1\n[" + kHome + "]\nb=2\nhomepage=http://a/", "http://a/"},
        WriteCase{"AddsTheKeyToALoneSectionLine", "[" + kHome + "]", "http://a/",
                  "[" + kHome + "]\r\nhomepage=http://a/", "http://a/"},
        WriteCase{"AddsTheSectionAtTheEnd", "[x]\r\na=1\r\n", "http://a/",
                  "[x]\r\na=1\r\n[" + kHome + "]\r\nhomepage=http://a/\r\n", "http://a/"},
        WriteCase{"AddsTheSectionAfterALastLineWithoutEnding", "[x]\na=1", "http://a/",
                  "[x]\na=1\n[" + kHome + "]\nhomepage=http://a/", "http://a/"},
        WriteCase{"CrLines", "[x]\ra=1\r", "http://a/",
                  "[x]\ra=1\r[" + kHome + "]\rhomepage=http://a/\r", "http://a/"},
        // The added line must not end in a lone CR, which would join the LF
        // that follows into one CR LF line ending.
        WriteCase{"CrLinesBeforeAnEmptyLfLine", "[" + kHome + "]\ra=1\n\n[x]\r", "http://a/",
                  "[" + kHome + "]\ra=1\nhomepage=http://a/\r\n\n[x]\r", "http://a/"},
        WriteCase{"KeyOutsideAnySectionIsNotTheKey", "homepage=x\r\n", "http://a/",
                  "homepage=x\r\n[" + kHome + "]\r\nhomepage=http://a/\r\n", "http://a/"},
        WriteCase{
            "FirstOfTwoSectionsGetsTheKey",
            "[" + kHome + "]\r\na=1\r\n[" + kHome + "]\r\nhomepage=old\r\n", "http://a/",
            "[" + kHome + "]\r\na=1\r\nhomepage=http://a/\r\n[" + kHome + "]\r\nhomepage=old\r\n",
            "http://a/"},
        WriteCase{"MixedCaseNames", "[Main]\r\nHOMEPAGE=old\r\n", "http://a/",
                  "[Main]\r\nHOMEPAGE=http://a/\r\n", "http://a/", "main", "HomePage"}),
    CaseName());

// Rows on encoding. A new file gets GBK, a GBK file stays GBK, and a UTF-8 file stays UTF-8 and
// keeps its BOM. An ASCII-only file gets GBK too, except in the last row, where the GBK bytes of
// the value would also read as UTF-8, so the value is written in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Encodings, IniWriteCases,
    ::testing::Values(
        WriteCase{"NewFileIsGbk", std::nullopt, "http://a/中文",
                  "[" + kHome + "]\r\nhomepage=http://a/" + kGbkChinese + "\r\n", "http://a/中文"},
        WriteCase{
            "GbkFileStaysGbk", "[" + kHome + "]\r\n; " + kGbkNote + "\r\nhomepage=old\r\n",
            "http://a/中文",
            "[" + kHome + "]\r\n; " + kGbkNote + "\r\nhomepage=http://a/" + kGbkChinese + "\r\n",
            "http://a/中文"},
        WriteCase{"AsciiFileBecomesGbk", "[x]\r\na=1\r\n", "中文",
                  "[x]\r\na=1\r\n[" + kHome + "]\r\nhomepage=" + kGbkChinese + "\r\n", "中文"},
        WriteCase{"Utf8FileStaysUtf8", "[主页]\r\n; 注释\r\nhomepage=old\r\n", "http://a/中文",
                  "[主页]\r\n; 注释\r\nhomepage=http://a/中文\r\n", "http://a/中文"},
        WriteCase{"Utf8FileWithBomKeepsIt", "\xEF\xBB\xBF[x]\r\na=1\r\n", "http://a/中文",
                  "\xEF\xBB\xBF[x]\r\na=1\r\n[主页]\r\nhomepage=http://a/中文\r\n",
                  "http://a/中文"},
        WriteCase{"LoneBom", "\xEF\xBB\xBF", "http://a/",
                  "\xEF\xBB\xBF[主页]\r\nhomepage=http://a/\r\n", "http://a/"},
        // 小 is D0 A1 in GBK, which is also the UTF-8 of a Cyrillic letter.
        WriteCase{"GbkThatWouldReadAsUtf8IsWrittenAsUtf8", "[s]\r\n", "小", "[s]\r\nk=小\r\n", "小",
                  "s", "k"}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Values, IniWriteCases,
    ::testing::Values(
        WriteCase{"EmptyValueKeepsTheKey", "[" + kHome + "]\r\nhomepage=http://old/\r\n", "",
                  "[" + kHome + "]\r\nhomepage=\r\n", ""},
        WriteCase{"LineBreaksBecomeSpaces", std::nullopt, "http://a/\r\n[x]\n\nhomepage=b\r",
                  "[" + kHome + "]\r\nhomepage=http://a/ [x] homepage=b \r\n",
                  "http://a/ [x] homepage=b"},
        WriteCase{"ValueEndsAtNul", std::nullopt, std::string("http://a/\0[x]", 13),
                  "[" + kHome + "]\r\nhomepage=http://a/\r\n", "http://a/"},
        WriteCase{"BlanksAndQuotesAreWrittenAsGiven", std::nullopt, " 'http://a/' ",
                  "[" + kHome + "]\r\nhomepage= 'http://a/' \r\n", "http://a/"},
        WriteCase{"FullWidthSpacesAreKept", std::nullopt, "　http://a/",
                  "[" + kHome + "]\r\nhomepage=\xA1\xA1http://a/\r\n", "　http://a/"}),
    CaseName());

// Inputs that must be rejected, one rule broken per row: text that is not UTF-8, a blank or empty
// name, a key with = in it or starting like a section or comment line, or a line break in a
// section.
struct RefusedCase {
  const char* name;
  std::string section;
  std::string key;
  std::string value;
};

void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

class IniWriteRefusals : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(IniWriteRefusals, GiveFalseAndLeaveTheFile) {
  const RefusedCase& c = GetParam();
  ScratchDirectory directory;
  const std::string before = "[" + kHome + "]\r\nhomepage=http://old/\r\n";
  directory.Write("config.ini", before);

  EXPECT_FALSE(WriteIniString(directory.Path("config.ini"), c.section, c.key, c.value));

  EXPECT_EQ(directory.Read("config.ini"), before);
  EXPECT_EQ(directory.Entries(), std::set<std::string>{"config.ini"});
}

INSTANTIATE_TEST_SUITE_P(
    Texts, IniWriteRefusals,
    ::testing::Values(RefusedCase{"ValueNotUtf8", "主页", "homepage", "http://a/\xFF"},
                      RefusedCase{"SectionNotUtf8", "\xD6\xF7", "homepage", "http://a/"},
                      RefusedCase{"EmptyKey", "主页", " ", "http://a/"},
                      RefusedCase{"EmptySection", "", "homepage", "http://a/"},
                      RefusedCase{"KeyWithEquals", "主页", "home=page", "http://a/"},
                      RefusedCase{"KeyLikeASection", "主页", "[x]", "http://a/"},
                      RefusedCase{"KeyLikeAComment", "主页", ";x", "http://a/"},
                      RefusedCase{"SectionWithALineBreak", "主\n页", "homepage", "http://a/"}),
    CaseName());

// 小 in GBK (D0 A1) is also well-formed UTF-8; the old value's 中 (D6 D0) is
// what makes the file read as GBK. Without it the comment would read as
// another letter, so the write is refused.
TEST(IniWrite, ChangeThatWouldMakeTheFileReadAsUtf8GivesFalse) {
  ScratchDirectory directory;
  const std::string before = "; \xD0\xA1\r\n[s]\r\nk=\xD6\xD0\r\n";
  directory.Write("config.ini", before);

  EXPECT_FALSE(WriteIniString(directory.Path("config.ini"), "s", "k", "http://a/"));

  EXPECT_EQ(directory.Read("config.ini"), before);
  EXPECT_EQ(ReadIniString(directory.Path("config.ini"), "s", "k"), "中");
}

// Takes the capabilities that let root write whatever the permission bits
// say away from this thread while it lives, so that the bits count as they
// do for a user. Does nothing for a user, who has none of them.
class WithoutFileOverride {
 public:
  // Reads the current capability sets into saved_, then clears only the two DAC bits in the
  // effective set of the first data word, where both of those capabilities lie. The permitted set
  // is not changed, so the destructor can raise them again.
  WithoutFileOverride() {
    syscall(SYS_capget, &header_, saved_);
    __user_cap_data_struct dropped[2] = {saved_[0], saved_[1]};
    dropped[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    syscall(SYS_capset, &header_, dropped);
  }
  // Setting saved_ back restores the effective set, which is allowed because the permitted set
  // still holds these capabilities.
  ~WithoutFileOverride() { syscall(SYS_capset, &header_, saved_); }
  WithoutFileOverride(const WithoutFileOverride&) = delete;
  WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

 private:
  // Version 3 of the interface uses two 32-bit data words, hence the arrays of two; pid 0 means
  // the calling thread.
  __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved_[2] = {};
};

// What a directory holds: each entry's name with its bytes, or for a
// folder the names in it.
std::map<std::string, std::string> Contents(const std::filesystem::path& folder) {
  // A subfolder's value is the names inside it, each after a /, so a file left inside a subfolder
  // also changes the map.
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::string& held = contents[entry.path().filename().string()];
    if (entry.is_directory()) {
      for (const auto& inner : std::filesystem::directory_iterator(entry.path())) {
        held += "/" + inner.path().filename().string();
      }
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      held.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  return contents;
}

// A config.ini path that cannot be written, and what makes it so.
struct UnwritableCase {
  const char* name;
  // Prepares the scratch folder; gives the path and the mode its folder gets.
  std::function<std::string(const ScratchDirectory&)> prepare;
  // The mode set on the scratch folder before the write; 0555 in InAReadOnlyFolder takes away
  // write permission, so nothing can be created, renamed or removed in it.
  mode_t folder_mode = 0755;
};

void PrintTo(const UnwritableCase& c, std::ostream* out) { *out << c.name; }

class IniWriteUnwritable : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(IniWriteUnwritable, GivesFalseAndLeavesTheFolderAsItWas) {
  const UnwritableCase& c = GetParam();
  ScratchDirectory directory;
  const std::string path = c.prepare(directory);
  const std::filesystem::path folder = std::filesystem::path(directory.Path("x")).parent_path();
  const auto before = Contents(folder);
  ASSERT_EQ(chmod(folder.c_str(), c.folder_mode), 0);

  bool written = true;
  bool writable = true;
  {
    // Without this, a run as root would write regardless of the mode bits and the read-only cases
    // would pass the write.
    WithoutFileOverride as_a_user;
    writable = MayReplaceFile(path);
    written = WriteIniString(path, "主页", "homepage", "http://a/");
  }

  // The mode goes back before the checks so that the scratch folder's destructor can delete
  // config.ini, which needs write permission on the folder.
  chmod(folder.c_str(), 0755);
  EXPECT_FALSE(writable) << "told beforehand";
  EXPECT_FALSE(written);
  EXPECT_EQ(Contents(folder), before);
}

// The starting content for the unwritable and writable cases: the home section in GBK with one
// key.
const std::string kOldHome = "[" + kHome + "]\r\nhomepage=http://old/\r\n";

INSTANTIATE_TEST_SUITE_P(Paths, IniWriteUnwritable,
                         ::testing::Values(UnwritableCase{"ThroughAFile",
                                                          [](const ScratchDirectory& d) {
                                                            d.Write("plain", "not a directory");
                                                            return d.Path("plain") + "/config.ini";
                                                          }},
                                           UnwritableCase{"InAMissingFolder",
                                                          [](const ScratchDirectory& d) {
                                                            return d.Path("gone") + "/config.ini";
                                                          }},
                                           UnwritableCase{"OfAFolder",
                                                          [](const ScratchDirectory& d) {
                                                            // A directory named config.ini, so the path exists
                                                            // but is not a file.
                                                            mkdir(d.Path("config.ini").c_str(),
                                                                  0755);
                                                            return d.Path("config.ini");
                                                          }},
                                           UnwritableCase{"InAReadOnlyFolder",
                                                          [](const ScratchDirectory& d) {
                                                            // The file itself could be opened for writing, but
                                                            // the folder gets 0555, and the writer replaces the
                                                            // file from its folder.
                                                            d.Write("config.ini", kOldHome);
                                                            return d.Path("config.ini");
                                                          },
                                                          0555},
                                           UnwritableCase{"OfAReadOnlyFile",
                                                          [](const ScratchDirectory& d) {
                                                            // Here the folder keeps 0755 and only the file is
                                                            // 0444; the write must still fail, even though the
                                                            // folder would allow a rename over it.
                                                            d.Write("config.ini", kOldHome);
                                                            chmod(d.Path("config.ini").c_str(),
                                                                  0444);
                                                            return d.Path("config.ini");
                                                          }}),
                         CaseName());

// Lets writes beyond a few bytes fail, as on a full disk, for one test.
class IniWriteFullDisk : public ::testing::Test {
 protected:
  // Ignoring SIGXFSZ makes a write past RLIMIT_FSIZE fail with an error instead of ending the test
  // process. The old limit and handler are kept for TearDown.
  void SetUp() override {
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved_limit_), 0);
    saved_handler_ = signal(SIGXFSZ, SIG_IGN);
  }
  void TearDown() override {
    Unlimit();
    signal(SIGXFSZ, saved_handler_);
  }
  // Sets back both limits saved in SetUp; the hard limit was never lowered, so raising the soft
  // one again is allowed.
  void Unlimit() { setrlimit(RLIMIT_FSIZE, &saved_limit_); }
  void LimitFileSize(rlim_t bytes) {
    rlimit limit = saved_limit_;
    limit.rlim_cur = bytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  }

 private:
  rlimit saved_limit_{};
  sighandler_t saved_handler_ = SIG_DFL;
};

TEST_F(IniWriteFullDisk, FailedWriteKeepsTheFileAndLeavesNothingBehind) {
  ScratchDirectory directory;
  // The 64 KiB comment makes the file about 16 times the 4096-byte cap, so writing a full new copy
  // has to fail partway through.
  const std::string before =
      "[" + kHome + "]\r\nhomepage=http://old/\r\n; " + std::string(64 * 1024, 'x') + "\r\n";
  directory.Write("config.ini", before);
  LimitFileSize(4096);

  const bool written =
      WriteIniString(directory.Path("config.ini"), "主页", "homepage", "http://new/");
  Unlimit();

  EXPECT_FALSE(written);
  EXPECT_EQ(directory.Read("config.ini"), before);
  // A partly written copy left beside config.ini would show up here.
  EXPECT_EQ(directory.Entries(), std::set<std::string>{"config.ini"});
}

// Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type
// bits; if stat fails, the zeroed struct gives 0.
mode_t PermissionsOf(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

TEST(IniWrite, KeepsThePermissionsOfTheFile) {
  ScratchDirectory directory;
  directory.Write("config.ini", "[" + kHome + "]\r\nhomepage=http://old/\r\n");
  ASSERT_EQ(chmod(directory.Path("config.ini").c_str(), 0640), 0);

  ASSERT_TRUE(WriteIniString(directory.Path("config.ini"), "主页", "homepage", "http://a/"));

  EXPECT_EQ(PermissionsOf(directory.Path("config.ini")), 0640u);
}

TEST(IniWrite, NewFileGetsThePermissionsOfTheUmask) {
  ScratchDirectory directory;
  // 0666 masked by 027 gives 0640, the mode an ordinary new file would get; the writer's new file
  // is expected to end up with the same.
  const mode_t saved = umask(027);

  const bool written =
      WriteIniString(directory.Path("config.ini"), "主页", "homepage", "http://a/");
  // The umask is process-wide, so it is put back before any assertion can end the test early.
  umask(saved);

  ASSERT_TRUE(written);
  EXPECT_EQ(PermissionsOf(directory.Path("config.ini")), 0640u);
}

TEST(IniWrite, SymbolicLinkKeepsPointingAtTheFile) {
  ScratchDirectory directory;
  directory.Write("real.ini", "[" + kHome + "]\r\nhomepage=http://old/\r\n");
  std::filesystem::create_symlink("real.ini", directory.Path("config.ini"));

  ASSERT_TRUE(WriteIniString(directory.Path("config.ini"), "主页", "homepage", "http://a/"));

  // The link must still be a link, so the write went through to real.ini instead of replacing
  // config.ini with a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(directory.Path("config.ini")));
  EXPECT_EQ(directory.Read("real.ini"), "[" + kHome + "]\r\nhomepage=http://a/\r\n");
  EXPECT_EQ(directory.Entries(), (std::set<std::string>{"config.ini", "real.ini"}));
}

// Paths the writer can write, each of which MayReplaceFile must allow.
struct WritableCase {
  const char* name;
  std::function<std::string(const ScratchDirectory&)> prepare;
};

void PrintTo(const WritableCase& c, std::ostream* out) { *out << c.name; }

class IniWriteWritable : public ::testing::TestWithParam<WritableCase> {};

TEST_P(IniWriteWritable, IsToldBeforehandAndWritten) {
  ScratchDirectory directory;
  const std::string path = GetParam().prepare(directory);
  WithoutFileOverride as_a_user;
  EXPECT_TRUE(MayReplaceFile(path));
  EXPECT_TRUE(WriteIniString(path, "主页", "homepage", "http://a/"));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, IniWriteWritable,
    ::testing::Values(WritableCase{"AFile",
                                   [](const ScratchDirectory& d) {
                                     d.Write("config.ini", kOldHome);
                                     return d.Path("config.ini");
                                   }},
                      WritableCase{"AMissingFile",
                                   [](const ScratchDirectory& d) { return d.Path("config.ini"); }},
                      WritableCase{"ALinkToAFileInAnotherFolder",
                                   [](const ScratchDirectory& d) {
                                     mkdir(d.Path("etc").c_str(), 0755);
                                     d.Write("etc/config.ini", kOldHome);
                                     // An absolute link into a subfolder, so etc is the folder
                                     // whose permissions matter for the replacement.
                                     std::filesystem::create_symlink(d.Path("etc/config.ini"),
                                                                     d.Path("config.ini"));
                                     return d.Path("config.ini");
                                   }},
                      WritableCase{"ALinkToNothing",
                                   [](const ScratchDirectory& d) {
                                     // A dangling link whose target folder does not exist; it is
                                     // still expected to count as writable and to be written.
                                     std::filesystem::create_symlink(d.Path("gone/config.ini"),
                                                                     d.Path("config.ini"));
                                     return d.Path("config.ini");
                                   }}),
    CaseName());

TEST(IniWrite, ALinkIntoAFolderThatMayNotBeWrittenIsNotWritable) {
  ScratchDirectory directory;
  mkdir(directory.Path("etc").c_str(), 0755);
  directory.Write("etc/config.ini", kOldHome);
  std::filesystem::create_symlink(directory.Path("etc/config.ini"), directory.Path("config.ini"));
  // The file itself may be written; the writer replaces it from its folder.
  ASSERT_EQ(chmod(directory.Path("etc").c_str(), 0555), 0);
  bool writable = true;
  {
    WithoutFileOverride as_a_user;
    writable = MayReplaceFile(directory.Path("config.ini"));
  }
  // Restored so that the scratch folder's destructor can delete etc/config.ini, which needs write
  // permission on etc.
  chmod(directory.Path("etc").c_str(), 0755);
  EXPECT_FALSE(writable);
}

TEST(IniWrite, LargeFileKeepsEveryOtherByte) {
  ScratchDirectory directory;
  std::string head = "[" + kHome + "]\r\nhomepage=";
  std::string tail = "\r\n";
  while (tail.size() < (8u << 20)) tail += "filler=" + std::string(100, 'x') + "\r\n";
  directory.Write("config.ini", head + "http://old/" + tail);

  ASSERT_TRUE(WriteIniString(directory.Path("config.ini"), "主页", "homepage", "http://a/"));

  // Comparing with == inside EXPECT_TRUE means a mismatch does not print both 8 MiB strings.
  EXPECT_TRUE(directory.Read("config.ini") == head + "http://a/" + tail);
}

}  // namespace
}  // namespace tavern
