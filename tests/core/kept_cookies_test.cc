/*
 * Checks that kept cookies written by EncodeKeptCookies read back equal through DecodeKeptCookies,
 * and that the texts of two runs can be joined. It also checks that a damaged line drops only
 * itself and that the count and size limits hold on reading.
 */
#include "text/kept_cookies.h"

#include <gtest/gtest.h>

namespace tavern {
namespace {

using SameSite = KeptCookie::SameSite;

// Three cookies that test the text format: one value holds a newline, a space, a colon and a NUL
// (the length 10 keeps the NUL and the x after it), and another cookie has an empty name and path
// and a non-ASCII domain.
const std::vector<KeptCookie> kCookies{
    {"roundcube_sessid", "9f2c", "127.0.0.1", "/", false, true, SameSite::kLax},
    {"odd", std::string("a\nb c:5 \0x", 10), ".example.org", "/forum", true, false,
     SameSite::kNone},
    {"", "value-alone", "公会.example", "", false, false, SameSite::kStrict},
};

TEST(KeptCookies, ReadBackAsWritten) {
  EXPECT_EQ(DecodeKeptCookies(EncodeKeptCookies(kCookies)), kCookies);
  EXPECT_EQ(DecodeKeptCookies(""), std::vector<KeptCookie>{});
}

TEST(KeptCookies, TheTextsOfTwoRunsJoinedHoldBoth) {
  const std::string first = EncodeKeptCookies({kCookies[0]});
  const std::string second = EncodeKeptCookies({kCookies[1], kCookies[2]});
  EXPECT_EQ(DecodeKeptCookies(first + second), kCookies);
}

// Each damaged line sits between two good records, so decoding must skip only that line and carry
// on with the next. The cases include a truncated record, an empty domain, unknown flags, an
// unknown same-site word, a length too large for any integer, and a line that is not a record.
TEST(KeptCookies, ADamagedLineIsLeftOutAlone) {
  const std::string whole = EncodeKeptCookies({kCookies[0]});
  const std::string next = EncodeKeptCookies({kCookies[2]});
  for (const std::string& damaged : {
           std::string("cookie 3:abc\n"),
           whole.substr(0, whole.size() / 2) + "\n",
           std::string("cookie 1:a 1:b 0: 1:/ 2:-- 3:lax 0:\n"),   // no domain
           std::string("cookie 1:a 1:b 1:h 1:/ 2:x- 3:lax 0:\n"),  // flags unknown
           std::string("cookie 1:a 1:b 1:h 1:/ 2:-- 4:some 0:\n"),
           std::string("cookie 1:a 1:b 1:h 1:/ 2:-- 3:lax 1:x\n"),
           std::string("cookie 99999999999999999999:a\n"),
           std::string("something else\n"),
       }) {
    EXPECT_EQ(DecodeKeptCookies(whole + damaged + next),
              (std::vector<KeptCookie>{kCookies[0], kCookies[2]}))
        << damaged;
  }
}

// At most kMostKeptCookies entries come back. A cookie whose value alone has kLargestKeptCookies
// bytes is dropped, and the cookie after it is still kept.
TEST(KeptCookies, KeepsAtMostTheLimits) {
  std::vector<KeptCookie> many(kMostKeptCookies + 10, kCookies[0]);
  EXPECT_EQ(DecodeKeptCookies(EncodeKeptCookies(many)).size(), kMostKeptCookies);

  KeptCookie large = kCookies[0];
  large.value.assign(kLargestKeptCookies, 'v');
  EXPECT_EQ(DecodeKeptCookies(EncodeKeptCookies({large, kCookies[2]})),
            std::vector<KeptCookie>{kCookies[2]});
}

}  // namespace
}  // namespace tavern
