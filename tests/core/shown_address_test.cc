/*
 * Table tests for two text functions: ShownAddress, which shows an address with percent-encoded
 * UTF-8 and xn-- host labels turned into readable characters, and ShownHost, which decodes a host
 * only when no label could pass for another name. Each suite pairs an input with the exact
 * expected output and checks it with one EXPECT_EQ that prints the input on failure. Most cases
 * mark where decoding must stop rather than where it happens.
 */
#include <gtest/gtest.h>

#include "core/case_name.h"

#include <string>

#include "text/shown_address.h"
#include "text/shown_host.h"

namespace tavern {
namespace {

// One row: name labels the instance, address goes in, and shown is the exact string expected back.
struct ShownCase {
  const char* name;
  std::string address;
  std::string shown;
};

class ShownAddressTest : public ::testing::TestWithParam<ShownCase> {};

// The input is streamed so a failing row prints its bytes, which the instance name alone does not
// show.
TEST_P(ShownAddressTest, ShowsTheAddressInTheMembersScript) {
  // Host cases follow the same lines as ShownHostTest below: an upper-case, look-alike, invalid or
  // broken xn-- label stays as given while the path is still decoded, and an IPv6 literal, a port
  // and a user name pass through.
  const ShownCase& c = GetParam();
  EXPECT_EQ(ShownAddress(c.address), c.shown) << c.address;
}

// Only escapes that form complete UTF-8 for a visible non-ASCII character are decoded, in upper or
// lower case. Delimiters, space, percent and even %41 stay encoded, as do invisible, no-break,
// bidi and slash-like characters, and a % without two hex digits is copied as is. A cut, overlong,
// surrogate or GBK byte run keeps the whole address as given, host included. Addresses with no //
// authority, and text that is no address, come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownAddressTest,
    ::testing::Values(
        ShownCase{"ChinesePath",
                  "http://127.0.0.1:8080/index.php/%E5%85%AC%E4%BC%9A%E5%A4%A7%E5%8E%85",
                  "http://127.0.0.1:8080/index.php/公会大厅"},
        ShownCase{"QueryDelimitersStayEncoded",
                  "http://a.example/s?q=%E5%85%AC%26%3D%2B&page=%E4%BC%9A#%E5%8E%85",
                  "http://a.example/s?q=公%26%3D%2B&page=会#厅"},
        ShownCase{"SpacePercentAndAsciiEscapesStay",
                  "http://a.example/a%20b%25c%2F%3F%23%41%E5%85%AC",
                  "http://a.example/a%20b%25c%2F%3F%23%41公"},
        ShownCase{"LowerCaseEscapes", "http://a.example/%e5%85%ac", "http://a.example/公"},
        ShownCase{"LoneAndBrokenPercentSigns", "http://a.example/100%/%zz%E5%85%AC%4",
                  "http://a.example/100%/%zz公%4"},
        ShownCase{
            "InvisibleAndBlankCharactersStay",
            "http://a.example/%E5%85%AC%E2%80%8B%E3%80%80%C2%A0%E2%80%AE%C2%85%EF%BB%BF%E5%85%AC",
            "http://a.example/公%E2%80%8B%E3%80%80%C2%A0%E2%80%AE%C2%85%EF%BB%BF公"},
        ShownCase{"SlashLookAlikesStay", "http://a.example/a%EF%BC%8Fb%E2%88%95c",
                  "http://a.example/a%EF%BC%8Fb%E2%88%95c"},
        ShownCase{"GbkPathStaysWhole", "http://xn--fiq228c.example/%E5%85%AC/%C4%E3%BA%C3",
                  "http://xn--fiq228c.example/%E5%85%AC/%C4%E3%BA%C3"},
        ShownCase{"CutSequenceStaysWhole", "http://a.example/%E5%85%AC%E5%85",
                  "http://a.example/%E5%85%AC%E5%85"},
        ShownCase{"OverlongStaysWhole", "http://a.example/%C0%AF", "http://a.example/%C0%AF"},
        ShownCase{"SurrogateStaysWhole", "http://a.example/%ED%A0%80",
                  "http://a.example/%ED%A0%80"},
        ShownCase{"HostInItsScript", "http://user@xn--fiq228c.xn--6oq69c:8080/%E5%85%AC",
                  "http://user@中文.公会:8080/公"},
        ShownCase{"LookAlikeHostStays", "http://xn--ommunity-ech.example.org/%E5%85%AC",
                  "http://xn--ommunity-ech.example.org/公"},
        ShownCase{"HostLabelThatIsAsciiStays", "http://xn--abc-.example/",
                  "http://xn--abc-.example/"},
        ShownCase{"HostLabelInUpperCaseStays", "http://xn--Bcher-kva.example/",
                  "http://xn--Bcher-kva.example/"},
        ShownCase{"LatinHostLabel", "http://xn--bcher-kva.example/", "http://bücher.example/"},
        ShownCase{"HostLabelWithUpperCaseLetterStays", "http://xn--bcher-2pa.example/",
                  "http://xn--bcher-2pa.example/"},
        ShownCase{"HostLabelWithFullWidthStopStays", "http://xn--ab-yu3n.example/",
                  "http://xn--ab-yu3n.example/"},
        ShownCase{"HostLabelWithFullWidthLetterStays", "http://xn--b-yq0i.example/",
                  "http://xn--b-yq0i.example/"},
        ShownCase{"HostLabelWithInvisibleCharacterStays", "http://xn--zugz92p.example/",
                  "http://xn--zugz92p.example/"},
        ShownCase{"BrokenHostLabelStays", "http://xn--bcher-kv.example/%E5%85%AC",
                  "http://xn--bcher-kv.example/公"},
        ShownCase{"Ipv6Host", "http://[::1]:8080/%E5%85%AC", "http://[::1]:8080/公"},
        ShownCase{"FileAddress", "file:///home/%E7%8E%A9%E5%AE%B6/a.html",
                  "file:///home/玩家/a.html"},
        ShownCase{"NoAuthorityStays", "data:text/html,%E5%85%AC", "data:text/html,%E5%85%AC"},
        ShownCase{"AboutBlank", "about:blank", "about:blank"},
        ShownCase{"TextThatIsNoAddress", "%E5%85%AC", "%E5%85%AC"}, ShownCase{"Empty", "", ""}),
    CaseName());

// One host and the exact form ShownHost should return for it.
struct HostCase {
  const char* name;
  std::string host;
  std::string shown;
};

class ShownHostTest : public ::testing::TestWithParam<HostCase> {};

// Hosts come as xn-- labels or in their own characters, and both are judged by their xn-- form. An
// acceptable host given in characters comes back lower-cased with its full-width stop made a dot.
// A look-alike given in characters comes back as xn--.
TEST_P(ShownHostTest, ShowsOnlyWhatCannotPassForAnotherName) {
  const HostCase& c = GetParam();
  EXPECT_EQ(ShownHost(c.host), c.shown) << c.host;
}

// Kept as xn--: Latin mixed with a letter of another script, a label whose every letter imitates
// ASCII even within one script, two digit systems, a repeated mark, an RTL label beside one
// starting with a digit, a misplaced joiner, an upper-case prefix and an empty punycode part. One
// such label keeps the whole host encoded. Decoded: single scripts, CJK, kana, Hangul, Thai or
// Arabic beside Latin, with sharp s left unmapped. ASCII, IPv4, IPv6 and empty hosts come back
// unchanged, case kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShownHostTest,
    ::testing::Values(
        // Latin mixed with a look-alike of another script.
        HostCase{"CyrillicFirstLetter", "xn--ommunity-ech.example.org",  // сommunity
                 "xn--ommunity-ech.example.org"},
        HostCase{"CyrillicA", "xn--pple-43d.com", "xn--pple-43d.com"},        // аpple
        HostCase{"CyrillicE", "xn--tst-rdd.example", "xn--tst-rdd.example"},  // tеst
        HostCase{"GreekOmicrons", "xn--ggle-0nda.com", "xn--ggle-0nda.com"},  // gοοgle
        HostCase{"LatinAndCyrillicWord", "xn--abc-tddoytid.example",          // abcпример
                 "xn--abc-tddoytid.example"},
        // One script, every letter a look-alike of ASCII.
        HostCase{"CyrillicApple", "xn--80ak6aa92e.com", "xn--80ak6aa92e.com"},     // аррӏе
        HostCase{"CyrillicPaypal", "xn--80aa0cbo65f.com", "xn--80aa0cbo65f.com"},  // раураӏ
        HostCase{"CyrillicCoco", "xn--n1aahb.example", "xn--n1aahb.example"},      // сосо
        HostCase{"GreekOpa", "xn--mxa1ag.example", "xn--mxa1ag.example"},          // ορα
        HostCase{"CherokeeDrt", "xn--58dcd.example", "xn--58dcd.example"},         // ᎠᎡᎢ
        HostCase{"LatinScriptG", "xn--oogle-qmc.com", "xn--oogle-qmc.com"},        // ɡoogle
        HostCase{"LatinDotlessI", "xn--bm-gpa.com", "xn--bm-gpa.com"},             // ıbm
        // Digits of two systems; a mark repeated unseen.
        HostCase{"ThaiAndAsciiDigits", "xn--1-e1f.example", "xn--1-e1f.example"},
        HostCase{"RepeatedAccent", "xn--1ca20i.example", "xn--1ca20i.example"},
        // Names that cannot pass for another.
        HostCase{"Chinese", "xn--fiq228c.xn--6oq69c", "中文.公会"},
        HostCase{"ChineseAndLatin", "xn--abc-u68do18h.example", "中文abc.example"},
        HostCase{"JapaneseWithKana", "xn--wgv71a119e.xn--5ck2eqb538s34z.jp",
                 "日本語.東京タワー.jp"},
        HostCase{"JapaneseAndLatin", "xn--abc-s08fl0dtz6h.example", "日本語abc.example"},
        HostCase{"Korean", "xn--3e0bk47br7k.example", "한국어.example"},
        HostCase{"Greek", "xn--hxargifdar.xn--qxaegecap6byf.gr", "ελληνικά.ελληνικός.gr"},
        HostCase{"Cyrillic", "xn--e1afmkfd.xn--p1ai", "пример.рф"},
        HostCase{"CyrillicBesideLatin", "xn--80adxhks.example.org", "москва.example.org"},
        HostCase{"Latin", "xn--bcher-kva.xn--caf-dma.example", "bücher.café.example"},
        HostCase{"SharpSNotMapped", "xn--strae-oqa.de", "straße.de"},
        HostCase{"ThaiAndLatin", "xn--abc-vml3c0l.example", "ไทยabc.example"},
        HostCase{"Arabic", "xn--mgbh0fb.example", "مثال.example"},
        HostCase{"HebrewAndArabic", "xn--5dbqzzl.xn--mgbh0fb", "עברית.مثال"},
        // One label that could pass for another keeps the whole host as it is.
        HostCase{"ChineseBesideLookAlike", "xn--fiq228c.xn--pple-43d.com",
                 "xn--fiq228c.xn--pple-43d.com"},
        // A right-to-left label in a name that breaks the bidi rule.
        HostCase{"ArabicBesideLabelStartingWithDigit", "xn--mgbh0fb.1x.example",
                 "xn--mgbh0fb.1x.example"},
        // Labels that are no valid IDNA, or would come back as another.
        HostCase{"ContextJoinerOutOfPlace", "xn--abc-fn0a.example", "xn--abc-fn0a.example"},
        HostCase{"PrefixInUpperCase", "XN--FIQ228C.example", "XN--FIQ228C.example"},
        HostCase{"EmptyPunycode", "xn--.example", "xn--.example"},
        // Hosts given in their own characters are judged by their xn-- form.
        HostCase{"GivenLookAlike", "сommunity.example.org", "xn--ommunity-ech.example.org"},
        HostCase{"GivenWholeScriptLookAlike", "аррӏе.com", "xn--80ak6aa92e.com"},
        HostCase{"GivenChinese", "公会.example", "公会.example"},
        HostCase{"GivenWithUpperCaseAndFullWidthStop", "Bücher．Example", "bücher.example"},
        HostCase{"GivenWithNoIdnaForm", "公会.my_host", "公会.my_host"},
        // Hosts with nothing to decode.
        HostCase{"Ascii", "Example.COM", "Example.COM"}, HostCase{"Ipv4", "127.0.0.1", "127.0.0.1"},
        HostCase{"Ipv6", "[::1]", "[::1]"}, HostCase{"TrailingDot", "xn--fiq228c.", "中文."},
        HostCase{"Empty", "", ""}),
    CaseName());

}  // namespace
}  // namespace tavern
