#include <gtest/gtest.h>

#include "core/case_name.h"

#include <optional>
#include <string>

#include "text/punycode.h"
#include "text/shown_address.h"

namespace tavern {
namespace {

struct PunycodeCase {
  const char* name;
  std::string encoded;
  std::optional<std::string> decoded;
};

class PunycodeTest : public ::testing::TestWithParam<PunycodeCase> {};

TEST_P(PunycodeTest, DecodesValidLabelsOnly) {
  const PunycodeCase& c = GetParam();
  EXPECT_EQ(DecodePunycode(c.encoded), c.decoded) << c.encoded;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PunycodeTest,
    ::testing::Values(PunycodeCase{"Chinese", "fiq228c", "中文"},
                      PunycodeCase{"ChineseSentence", "ihqwcrb4cv8a8dqg056pqjye",
                                   "他们为什么不说中文"},
                      PunycodeCase{"BasicCharactersFirst", "bcher-kva", "bücher"},
                      PunycodeCase{"OnlyBasicCharacters", "abc-", "abc"},
                      PunycodeCase{"Empty", "", ""},
                      PunycodeCase{"CutShort", "bcher-kv", std::nullopt},
                      PunycodeCase{"NotADigit", "fiq2$8c", std::nullopt},
                      PunycodeCase{"NonAsciiBasicCharacter", "b\xC3\xBC-kva", std::nullopt},
                      PunycodeCase{"Overflow", "99999999999999999999999a", std::nullopt},
                      PunycodeCase{"PastTheLastCodePoint", "9999z", std::nullopt}),
    CaseName());

struct ShownCase {
  const char* name;
  std::string address;
  std::string shown;
};

class ShownAddressTest : public ::testing::TestWithParam<ShownCase> {};

TEST_P(ShownAddressTest, ShowsTheAddressInTheMembersScript) {
  const ShownCase& c = GetParam();
  EXPECT_EQ(ShownAddress(c.address), c.shown) << c.address;
}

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

}  // namespace
}  // namespace tavern
