// The list under the address box: which visited pages match typed words,
// in which order, how Down, Up, Esc, Enter and a click work it, which
// pages the history keeps, and a dotless host the history knows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browsing/address_suggestions.h"
#include "core/case_name.h"
#include "core/program_fixture.h"

namespace tavern {
namespace {

// A fixed clock: every visit time and every ranking below is relative to it, so the results do not
// depend on when the tests run.
constexpr int64_t kNow = 1'800'000'000;
constexpr int64_t kDay = 24 * 60 * 60;

// One seeded history entry: `visits` separate visits, all made `days_ago` days before kNow, then
// its title.
struct Visit {
  std::string address;
  std::string title;
  int visits;
  int64_t days_ago;
};

// The pages of a guild's member: forum, wiki, a raid calendar, a Chinese page.
VisitedPages GuildPages() {
  const std::vector<Visit> visits = {
      {"http://guild.example.org/forum", "Guild Forum", 10, 2},
      {"http://guild.example.org/wiki/Raids", "Raid guide - Guild Wiki", 3, 0},
      {"https://calendar.example.net/raid?week=3", "Raid calendar", 1, 40},
      {"http://bbs.example.cn/%E5%85%AC%E4%BC%9A/%E6%B4%BB%E5%8A%A8", "公会活动公告", 2, 1},
      {"http://old.example.org/", "Old forum", 40, 200},
  };
  VisitedPages pages;
  for (const Visit& visit : visits) {
    // Each visit is recorded on its own, all at the same moment; Retitle comes after, once the
    // entry exists.
    for (int i = 0; i < visit.visits; ++i) pages.Visit(visit.address, kNow - visit.days_ago * kDay);
    pages.Retitle(visit.address, visit.title);
  }
  return pages;
}

struct MatchCase {
  std::string name;
  std::string typed;
  std::vector<std::string> addresses;
};

// Each MatchCase runs once against the same GuildPages history.
class SuggestedPagesTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(SuggestedPagesTest, MatchEveryWordAnywhereBestFirst) {
  VisitedPages pages = GuildPages();
  std::vector<std::string> addresses;
  // SuggestedPages returns pointers into pages.Pages(), so `pages` must outlive the loop.
  for (const VisitedPage* page : SuggestedPages(pages.Pages(), GetParam().typed, kNow)) {
    addresses.push_back(page->page.address);
  }
  EXPECT_EQ(addresses, GetParam().addresses) << GetParam().typed;
}

// For "raid", the wiki page (a title match with 3 visits today) ranks above the calendar (an
// address match with 1 visit 40 days ago). The Chinese address is stored percent-encoded yet
// matches the typed characters, and U+3000 separates words as a space does.
INSTANTIATE_TEST_SUITE_P(
    Typed, SuggestedPagesTest,
    ::testing::Values(
        // 10 visits two days ago outweigh 40 visits 200 days ago and 3 today.
        MatchCase{"OftenAndLatelyFirst",
                  "forum",
                  {"http://guild.example.org/forum", "http://old.example.org/"}},
        MatchCase{
            "InTheTitleOrTheAddress",
            "raid",
            {"http://guild.example.org/wiki/Raids", "https://calendar.example.net/raid?week=3"}},
        MatchCase{"LettersInEitherCase", "GUILD WIKI", {"http://guild.example.org/wiki/Raids"}},
        MatchCase{"EveryWordMustMatch", "raid week", {"https://calendar.example.net/raid?week=3"}},
        MatchCase{"ChineseInTheTitle",
                  "活动公告",
                  {"http://bbs.example.cn/%E5%85%AC%E4%BC%9A/%E6%B4%BB%E5%8A%A8"}},
        MatchCase{"ChineseInTheAddressAsShown",
                  "公会/活动",
                  {"http://bbs.example.cn/%E5%85%AC%E4%BC%9A/%E6%B4%BB%E5%8A%A8"}},
        MatchCase{"WordsAfterAFullWidthSpace",
                  "公会\u3000bbs",
                  {"http://bbs.example.cn/%E5%85%AC%E4%BC%9A/%E6%B4%BB%E5%8A%A8"}},
        MatchCase{"NoMatch", "auction", {}}, MatchCase{"Blank", "  ", {}}),
    CaseName());

// Page thread/i gets i + 1 visits, all now, so count alone ranks them: of 20 matches, the eight
// kept run from thread/19 down to thread/12.
TEST(SuggestedPagesCountTest, AtMostEightOfManyMatches) {
  VisitedPages pages;
  for (int i = 0; i < 20; ++i) {
    const std::string address = "http://guild.example.org/thread/" + std::to_string(i);
    for (int visit = 0; visit <= i; ++visit) pages.Visit(address, kNow);
  }
  const std::vector<const VisitedPage*> best = SuggestedPages(pages.Pages(), "thread", kNow);
  ASSERT_EQ(best.size(), kMostSuggestions);
  EXPECT_EQ(best.front()->page.address, "http://guild.example.org/thread/19");
  EXPECT_EQ(best.back()->page.address, "http://guild.example.org/thread/12");
}

// Only http and https addresses with a host are kept. The kept address keeps the case it was
// visited in, while KnowsHost finds its host in lowercase.
TEST(VisitedPagesTest, KeepsHttpPagesOnly) {
  VisitedPages pages;
  for (const char* address :
       {"about:blank", "file:///etc/passwd", "data:text/html,hi", "ftp://files.example.org/",
        "http://", "HTTPS://Guild.Example.org/"}) {
    pages.Visit(address, kNow);
  }
  ASSERT_EQ(pages.Pages().size(), 1u);
  EXPECT_EQ(pages.Pages()[0].page.address, "HTTPS://Guild.Example.org/");
  EXPECT_TRUE(pages.KnowsHost("guild.example.org"));
}

// The program on the fake: pages visited through their web views' events.
class AddressBoxListTest : public ProgramTest {
 protected:
  void SetUp() override {
    // The config is written before Start so the program reads it. The search address puts the
    // typed text in place of %s, as the Esc test shows with "forum".
    WriteConfig(
        "[主页]\r\nhomepage=http://home.example.org/\r\n"
        "[搜索]\r\nurl=http://127.0.0.1/search?q=%s\r\n");
    Start();
  }
  // Opens `address` in a new tab, its load committed and its title come.
  void VisitPage(const std::string& address, const std::string& title) {
    OpenTyped(address);
    // Tabs are numbered from 1, so index boxes().size() is the tab OpenTyped just added. The
    // commit comes before the title, since a title counts only at a committed address.
    const ComponentRef page = boxes().at(boxes().size());
    platform_.RaiseLoadCommitted(page, address);
    platform_.RaiseTitle(page, title);
  }
  void Type(const std::string& text) {
    // Cleared first so the box ends up holding `text` alone, not added to what an earlier Type
    // left.
    platform_.AddressBox().text_.clear();
    platform_.TypeText(main_window(), kAddressBoxName, text);
  }
  std::vector<std::string> ListedAddresses() {
    std::vector<std::string> addresses;
    for (const Suggestion& line : platform_.AddressBox().suggestions) {
      addresses.push_back(line.address);
    }
    return addresses;
  }
  // Enter and clicks open in a new tab, so the newest tab shows what they opened.
  const std::vector<std::string>& OpensOfLastTab() { return PageOfTab(boxes().size()).opens; }
};

TEST_F(AddressBoxListTest, TypingOffersTheVisitedPagesWithTitleAndAddress) {
  VisitPage("http://guild.example.org/forum", "公会论坛");
  VisitPage("http://guild.example.org/wiki", "Guild Wiki");
  Type("guild");
  ASSERT_TRUE(platform_.AddressBox().SuggestionsShown());
  // -1: the list shows with no line chosen until a key chooses one.
  EXPECT_EQ(platform_.AddressBox().chosen_suggestion, -1);
  EXPECT_EQ(ListedAddresses().size(), 2u);
  Type("论坛");
  EXPECT_EQ(platform_.AddressBox().suggestions,
            (std::vector<Suggestion>{{"公会论坛", "http://guild.example.org/forum"}}));
  Type("auction");
  EXPECT_FALSE(platform_.AddressBox().SuggestionsShown());
}

TEST_F(AddressBoxListTest, DownUpAndEnterOpenTheChosenPage) {
  VisitPage("http://guild.example.org/forum", "Guild Forum");
  // Two visits put the forum above the wiki.
  VisitPage("http://guild.example.org/forum", "Guild Forum");
  VisitPage("http://guild.example.org/wiki", "Guild Wiki");
  Type("guild");
  ASSERT_EQ(ListedAddresses(), (std::vector<std::string>{"http://guild.example.org/forum",
                                                         "http://guild.example.org/wiki"}));
  struct Step {
    SuggestionKey key;
    int chosen;
  };
  // After the last line, none: Enter then opens the text as typed.
  for (const Step step : {Step{SuggestionKey::kDown, 0}, Step{SuggestionKey::kDown, 1},
                          Step{SuggestionKey::kDown, -1}, Step{SuggestionKey::kUp, 1},
                          Step{SuggestionKey::kUp, 0}, Step{SuggestionKey::kDown, 1}}) {
    ASSERT_TRUE(platform_.PressSuggestionKey(step.key));
    EXPECT_EQ(platform_.AddressBox().chosen_suggestion, step.chosen);
  }
  const int tabs_before = boxes().size();
  platform_.PressEnter(main_window(), kAddressBoxName);
  ASSERT_EQ(boxes().size(), tabs_before + 1);
  EXPECT_EQ(OpensOfLastTab(), std::vector<std::string>{"http://guild.example.org/wiki"});
  EXPECT_FALSE(platform_.AddressBox().SuggestionsShown());
}

TEST_F(AddressBoxListTest, EnterWithNoneChosenOpensTheTypedText) {
  VisitPage("http://guild.example.org/forum", "Guild Forum");
  // The typed text matches the forum's address, but with no line chosen Enter opens the text
  // itself, not a search.
  Type("guild.example.org/for");
  ASSERT_TRUE(platform_.AddressBox().SuggestionsShown());
  platform_.PressEnter(main_window(), kAddressBoxName);
  EXPECT_EQ(OpensOfLastTab(), std::vector<std::string>{"guild.example.org/for"});
  EXPECT_FALSE(platform_.AddressBox().SuggestionsShown());
}

TEST_F(AddressBoxListTest, EscClosesTheListAndLeavesTheWindowOpen) {
  VisitPage("http://guild.example.org/forum", "Guild Forum");
  Type("forum");
  ASSERT_TRUE(platform_.PressSuggestionKey(SuggestionKey::kDown));
  ASSERT_TRUE(platform_.PressSuggestionKey(SuggestionKey::kEscape));
  EXPECT_FALSE(platform_.AddressBox().SuggestionsShown());
  EXPECT_TRUE(platform_.WindowExists(main_window()));
  // The choice went with the list: Enter opens the text as typed (a search).
  platform_.PressEnter(main_window(), kAddressBoxName);
  // "forum" has no dot and no known host, so it goes to the search address.
  EXPECT_EQ(OpensOfLastTab(), std::vector<std::string>{"http://127.0.0.1/search?q=forum"});
}

TEST_F(AddressBoxListTest, AClickOpensItsLine) {
  VisitPage("http://guild.example.org/forum", "Guild Forum");
  VisitPage("http://guild.example.org/wiki", "Guild Wiki");
  Type("wiki");
  platform_.ClickSuggestion(0);
  EXPECT_EQ(OpensOfLastTab(), std::vector<std::string>{"http://guild.example.org/wiki"});
  EXPECT_FALSE(platform_.AddressBox().SuggestionsShown());
}

TEST_F(AddressBoxListTest, ATitleIsKeptOnlyWhileThePageShowsTheAddressItCommitted) {
  VisitPage("http://guild.example.org/forum", "Guild Forum");
  fake::FakeWebView& page = PageOfTab(boxes().size());
  // A failed load shows its error page at the address that failed; no commit.
  page.current_url = "http://guild.example.org/down";
  platform_.RaiseTitle(boxes().at(boxes().size()), "无法打开网页");
  Type("无法");
  // The error page's title was not kept, so no line matches it, and the forum keeps the title it
  // had.
  EXPECT_FALSE(platform_.AddressBox().SuggestionsShown());
  Type("forum");
  EXPECT_EQ(platform_.AddressBox().suggestions.at(0).title, "Guild Forum");
}

TEST_F(AddressBoxListTest, ADotlessHostTheHistoryKnowsIsAnAddress) {
  Type("intranet");
  platform_.PressEnter(main_window(), kAddressBoxName);
  // Before any visit, a dotless word is a search.
  EXPECT_EQ(OpensOfLastTab(), std::vector<std::string>{"http://127.0.0.1/search?q=intranet"});
  VisitPage("http://intranet/wiki", "Wiki");
  for (const char* typed : {"intranet", "INTRANET/team", "intranet:8080"}) {
    Type(typed);
    platform_.PressEnter(main_window(), kAddressBoxName);
    EXPECT_EQ(OpensOfLastTab(), std::vector<std::string>{typed});
  }
  Type("guild");
  platform_.PressEnter(main_window(), kAddressBoxName);
  EXPECT_EQ(OpensOfLastTab(), std::vector<std::string>{"http://127.0.0.1/search?q=guild"});
}

}  // namespace
}  // namespace tavern
