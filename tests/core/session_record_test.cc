// The session file's reader and writer, and which addresses a session may hold.
#include "storage/session_record.h"

#include <gtest/gtest.h>

#include "core/case_name.h"
#include "text/keepable_address.h"

namespace tavern {
namespace {

struct AddressCase {
  std::string name;
  std::string address;
  bool keepable;
};

// Each case pairs an address with whether IsKeepableAddress must accept it.
class KeepableAddresses : public ::testing::TestWithParam<AddressCase> {};

TEST_P(KeepableAddresses, AreThoseAMemberCouldHaveOpen) {
  EXPECT_EQ(IsKeepableAddress(GetParam().address), GetParam().keepable);
}

// Accepted: http and https in any case, file on the local host, and about:blank. Refused: empty, a
// scheme with nothing after it, other schemes, other about pages, a file address naming a host,
// whitespace, and an address over the length limit.
INSTANTIATE_TEST_SUITE_P(
    Addresses, KeepableAddresses,
    ::testing::Values(AddressCase{"Http", "http://community.example.org/forum.php?a=1", true},
                      AddressCase{"HttpsUpperCase", "HTTPS://example.org/", true},
                      AddressCase{"File", "file:///home/member/page.html", true},
                      AddressCase{"EmptyPage", "about:blank", true},
                      AddressCase{"Empty", "", false}, AddressCase{"SchemeAlone", "http://", false},
                      AddressCase{"Script", "javascript:alert(1)", false},
                      AddressCase{"Data", "data:text/html,<p>x</p>", false},
                      AddressCase{"OtherAboutPage", "about:config", false},
                      AddressCase{"OtherProgramsScheme", "mailto:someone@example.org", false},
                      AddressCase{"FileOfAnotherHost", "file://server/share/x.html", false},
                      AddressCase{"Space", "http://example.org/a b", false},
                      AddressCase{"NewLine", "http://example.org/\nshown 0", false},
                      AddressCase{"TooLong", "http://example.org/" + std::string(65535, 'a'),
                                  false}),
    CaseName());

// The explicit length of 10 keeps the leading NUL, which a bare literal would end at; with the
// newlines, the non-ASCII address bytes and the text shaped like file lines, the fields test the
// encoding's framing.
const SessionRecord kRecord{{{"http://127.0.0.1/a", std::string("\0\x01\nbinary\n", 10)},
                             {"about:blank", ""},
                             {"https://example.org/\xe4\xb8\xad", "end 0\npage 1 1\n"}},
                            /*shown=*/2,
                            /*cookies=*/"cookie 3:sid 2:42\nend 0\n"};

TEST(SessionRecordFile, ReadsBackWhatItWrote) {
  for (const SessionRecord& record :
       {kRecord, SessionRecord{}, SessionRecord{{{"http://a/", "x"}}, -1, ""}}) {
    EXPECT_EQ(DecodeSession(EncodeSession(record)), record);
  }
}

TEST(SessionRecordFile, AFileCutShortAnywhereDoesNotRead) {
  const std::string whole = EncodeSession(kRecord);
  // Every prefix, from zero bytes up to one byte short of the whole, must be refused.
  for (std::size_t size = 0; size < whole.size(); ++size) {
    EXPECT_FALSE(DecodeSession(std::string_view(whole).substr(0, size))) << size;
  }
}

TEST(SessionRecordFile, AnyByteChangedDoesNotRead) {
  const std::string whole = EncodeSession(kRecord);
  for (std::size_t at = 0; at < whole.size(); ++at) {
    std::string changed = whole;
    // XOR with 0x20 flips a single bit, such as a letter's case; that change at any offset must
    // make the whole file refuse to read.
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    EXPECT_FALSE(DecodeSession(changed)) << at;
  }
}

TEST(SessionRecordFile, BytesAfterTheEndDoNotRead) {
  EXPECT_FALSE(DecodeSession(EncodeSession(kRecord) + "page 1 0\nx\n"));
}

TEST(SessionRecordFile, PagesAtAddressesNoMemberCouldHaveOpenDoNotRead) {
  // The writer writes the javascript: page, so the refusal comes from the reader.
  EXPECT_FALSE(DecodeSession(EncodeSession(SessionRecord{{{"javascript:x()", ""}}, 0, ""})));
}

TEST(SessionRecordFile, AShownPageOutsideThePagesDoesNotRead) {
  std::string bytes = EncodeSession(SessionRecord{{{"http://a/", ""}}, 0, ""});
  EXPECT_TRUE(DecodeSession(bytes));
  SessionRecord outside{{{"http://a/", ""}}, 0, ""};
  outside.shown = 1;
  // The writer keeps only a shown page it writes.
  EXPECT_EQ(DecodeSession(EncodeSession(outside))->shown, -1);
}

TEST(SessionRecordFile, KeepsAtMostTheLimitsOfPagesStatesAndCookies) {
  SessionRecord many;
  // With kMostKeptPages + 5 pages only kMostKeptPages are written; shown at kMostKeptPages + 2
  // falls among the dropped ones and so becomes -1.
  for (std::size_t i = 0; i < kMostKeptPages + 5; ++i) {
    many.pages.push_back({"http://127.0.0.1/" + std::to_string(i), ""});
  }
  many.shown = static_cast<int>(kMostKeptPages + 2);
  const std::optional<SessionRecord> kept = DecodeSession(EncodeSession(many));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->pages.size(), kMostKeptPages);
  EXPECT_EQ(kept->shown, -1);

  // A state or a cookie text one byte over its limit is written as empty, while the page itself
  // stays.
  const SessionRecord large{{{"http://a/", std::string(kLargestPageState + 1, 'x')}}, 0, ""};
  EXPECT_EQ(DecodeSession(EncodeSession(large))->pages[0].state, "");

  const SessionRecord crumbs{{{"http://a/", ""}}, 0, std::string(kLargestSessionCookies + 1, 'c')};
  EXPECT_EQ(DecodeSession(EncodeSession(crumbs))->cookies, "");
}

}  // namespace
}  // namespace tavern
