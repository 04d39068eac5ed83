// What Enter in the address box does with the text: an address opens as
// typed; words are searched for with config.ini's search, or the member is
// told that they are no address.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browsing/open_page.h"
#include "browsing/typed_address.h"
#include "core/case_name.h"
#include "core/program_fixture.h"

namespace tavern {
namespace {

// name is what CaseName() turns into the instantiated case's name; address is the verdict
// IsTypedAddress must give for typed.
struct TypedCase {
  std::string name;
  std::string typed;
  bool address;
};

class TypedAddressKinds : public ::testing::TestWithParam<TypedCase> {};

TEST_P(TypedAddressKinds, AreToldFromWords) {
  // The second argument is the home page's host. The last case types it in capitals and still
  // expects an address, while a single word such as "guild" does not count as one.
  EXPECT_EQ(IsTypedAddress(GetParam().typed, "guild.example.org"), GetParam().address)
      << GetParam().typed;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TypedAddressKinds,
    ::testing::Values(TypedCase{"WithScheme", "http://guild.example.org/forum", true},
                      TypedCase{"SchemeWithABlankStaysAsTyped", "http://guild wars", true},
                      TypedCase{"HostWithADot", "guild.example.org", true},
                      TypedCase{"HostWithAPath", "example.org/forum?id=3", true},
                      TypedCase{"ChineseHost", "公会.example", true},
                      TypedCase{"Localhost", "localhost:8080/admin", true},
                      TypedCase{"Ipv4", "127.0.0.1:5000", true},
                      TypedCase{"Ipv6", "[::1]:8080/", true},
                      TypedCase{"Mailto", "mailto:gm@guild.example.org", true},
                      TypedCase{"About", "about:blank", true}, TypedCase{"Blank", "  ", true},
                      TypedCase{"WordsWithASpace", "guild wars", false},
                      TypedCase{"ChineseWords", "公会 活动", false},
                      TypedCase{"ChineseWordsWithAFullWidthSpace", "公会\u3000活动", false},
                      TypedCase{"OneWord", "guild", false},
                      TypedCase{"OneChineseWord", "公会", false},
                      TypedCase{"WordWithAPath", "raid/calendar", false},
                      TypedCase{"WordsWithADot", "patch 3.5 notes", false},
                      TypedCase{"TheHomePagesHostIsKnown", "GUILD.example.org", true}),
    CaseName());

// The search URL's %s is replaced by the percent-encoded UTF-8 words, and the text around it is
// kept.
TEST(SearchAddressTest, PutsTheWordsPercentEncodedAsUtf8InPlaceOfTheSlot) {
  EXPECT_EQ(SearchAddress("http://127.0.0.1/search?q=%s&lang=zh", "guild wars"),
            "http://127.0.0.1/search?q=guild%20wars&lang=zh");
  // Blanks at either end are dropped before encoding, so the result starts with %E5, not %20.
  EXPECT_EQ(SearchAddress("http://127.0.0.1/s/%s", " 公会 活动 "),
            "http://127.0.0.1/s/%E5%85%AC%E4%BC%9A%20%E6%B4%BB%E5%8A%A8");
  // Each of & = / ? # + and % is encoded, so the words cannot add query fields, path steps or a
  // fragment of their own.
  EXPECT_EQ(SearchAddress("http://127.0.0.1/?q=%s", "a&b=c/d?e#f+g%"),
            "http://127.0.0.1/?q=a%26b%3Dc%2Fd%3Fe%23f%2Bg%25");
  // A URL with no %s slot gives an empty string, which the program treats as having no search.
  EXPECT_EQ(SearchAddress("http://127.0.0.1/search", "guild"), "");
}

class SearchFromTheAddressBox : public ProgramTest {
 protected:
  // Each config is a [主页] home page section plus the given search section. It must be written
  // before Start() reads it.
  void StartWith(const std::string& search) {
    WriteConfig("[主页]\r\nhomepage=http://guild.example.org/home\r\n" + search);
    Start();
  }
  // Tab 1 is the home page, so only tabs from 2 up are collected, in tab order. Tabs are numbered
  // from 1, hence k <= size.
  std::vector<std::string> Opened() {
    std::vector<std::string> opened;
    for (int k = 2; k <= boxes().size(); ++k) {
      for (const std::string& address : PageOfTab(k).opens) opened.push_back(address);
    }
    return opened;
  }
};

TEST_F(SearchFromTheAddressBox, WordsAreSearchedForWithTheSearchOfConfigIni) {
  StartWith("[搜索]\r\nurl=http://127.0.0.1/search?q=%s\r\n");
  OpenTyped("guild wars");
  OpenTyped("公会 活动");
  OpenTyped("guild.example.org/forum");
  // The address is opened exactly as typed, with no scheme added, while each search uses the
  // encoded words.
  EXPECT_EQ(Opened(), (std::vector<std::string>{
                          "http://127.0.0.1/search?q=guild%20wars",
                          "http://127.0.0.1/search?q=%E5%85%AC%E4%BC%9A%20%E6%B4%BB%E5%8A%A8",
                          "guild.example.org/forum"}));
  EXPECT_TRUE(platform_.message_boxes.empty());
}

TEST_F(SearchFromTheAddressBox, WithoutASearchWordsAreToldToBeNoAddressAndOpenNothing) {
  StartWith("");
  OpenTyped("guild wars");
  // Only the home page tab is left, so nothing was opened.
  EXPECT_EQ(boxes().size(), 1);
  ASSERT_EQ(platform_.message_boxes.size(), 1u);
  EXPECT_EQ(platform_.message_boxes[0].text, NotAnAddressMessage("guild wars"));
  // The message trims the words too: " guild wars " is quoted as “guild wars”.
  EXPECT_EQ(NotAnAddressMessage(" guild wars "),
            "“guild wars”不是网址，也没有设置搜索。请输入完整的网址，例如 http://example.org/");
}

// url has no %s here, so the words get the same message as with no search at all.
TEST_F(SearchFromTheAddressBox, ASearchWithoutItsSlotCountsAsNone) {
  StartWith("[搜索]\r\nurl=http://127.0.0.1/search\r\n");
  OpenTyped("guild wars");
  EXPECT_EQ(boxes().size(), 1);
  EXPECT_EQ(platform_.message_boxes.size(), 1u);
}

}  // namespace
}  // namespace tavern
