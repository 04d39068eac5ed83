// Notifications asked and remembered, on the fake: what a page's request
// gets, when the member is asked, what is kept per site and across runs.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "browsing/site_permissions.h"
#include "core/case_name.h"
#include "core/program_fixture.h"
#include "text/site_origin.h"

namespace tavern {
namespace {

// The home page; kGuildKey is its origin key, holding scheme, host and port but no path, as kept
// in the platform's lists and the answers file.
constexpr const char* kGuild = "http://127.0.0.1:8080/chat";
constexpr const char* kGuildKey = "http://127.0.0.1:8080";
// Expected question text, which names the host without its port.
constexpr const char* kQuestion = "127.0.0.1 想向你发送通知";

// Two pages of the guild's chat: tab 1 behind, tab 2 current.
class SitePermissionsTest : public ProgramTest {
 protected:
  void SetUp() override {
    WriteConfig(std::string("[主页]\r\nhomepage=") + kGuild + "\r\n");
    Start();
    // Opens tab 2 on the same origin with another query, so both pages share kGuildKey.
    OpenTyped(std::string(kGuild) + "?room=2");
  }
  ComponentRef behind() { return boxes().at(1); }
  ComponentRef shown() { return boxes().at(2); }
  std::string answers_path() const { return session_folder() + "/" + kSiteAnswersFileName; }
  // A file that cannot be opened reads as an empty string, so the take-back check passes whether
  // the file is emptied or removed.
  std::string ReadAnswers() const {
    std::ifstream in(answers_path());
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
};

TEST_F(SitePermissionsTest, APageIsAskedOnceAndTheAnswerIsKeptAndGivenAtOnce) {
  // nullopt means the request is left pending for the member; true or false means it was settled
  // at once.
  EXPECT_EQ(platform_.RaiseNotifyRequest(shown()), std::nullopt) << "waits for the member";
  EXPECT_EQ(PageOfTab(2).notify_questions, std::vector<std::string>{kQuestion});
  // A page that asks again and again is shown its question once.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(platform_.RaiseNotifyRequest(shown()), std::nullopt);
  EXPECT_EQ(PageOfTab(2).notify_questions.size(), 1u);
  EXPECT_TRUE(PageOfTab(2).notify_answers.empty());

  // One answer settles the pending request, tells the platform the origin is allowed, and writes
  // one "allow" line holding the key.
  platform_.AnswerNotifyQuestion(shown(), true);
  EXPECT_EQ(PageOfTab(2).notify_answers, std::vector<bool>{true});
  EXPECT_EQ(platform_.notify_allowed, std::vector<std::string>{kGuildKey});
  EXPECT_EQ(ReadAnswers(), std::string("allow ") + kGuildKey + "\n");
  struct stat status {};
  ASSERT_EQ(stat(answers_path().c_str(), &status), 0);
  // Masking with 0777 keeps only permission bits, so the check requires read and write for the
  // owner alone.
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  // The same site on another page, and the same page later: no question.
  EXPECT_EQ(platform_.RaiseNotifyRequest(behind()), true);
  // A navigation within the site starts a new load, yet the kept answer is given without a new
  // question.
  platform_.RaiseBeforeNavigate(shown(), std::string(kGuild) + "?room=3");
  EXPECT_EQ(platform_.RaiseNotifyRequest(shown()), true);
  EXPECT_TRUE(PageOfTab(1).notify_questions.empty());
  EXPECT_EQ(PageOfTab(2).notify_questions.size(), 1u);
}

TEST_F(SitePermissionsTest, APageBehindIsAskedOverItsOwnTabAndOneAnswerServesEveryAskingPage) {
  // Tab 1's request puts its question on tab 1's own page while tab 2 stays current. Answering
  // there also settles tab 2's pending request.
  EXPECT_EQ(platform_.RaiseNotifyRequest(behind()), std::nullopt);
  EXPECT_EQ(platform_.RaiseNotifyRequest(shown()), std::nullopt);
  EXPECT_EQ(PageOfTab(1).notify_questions, std::vector<std::string>{kQuestion});
  EXPECT_EQ(tabs().CurrentTab(), 2) << "the question does not bring its tab forward";

  platform_.AnswerNotifyQuestion(behind(), false);
  EXPECT_EQ(PageOfTab(1).notify_answers, std::vector<bool>{false});
  EXPECT_EQ(PageOfTab(2).notify_answers, std::vector<bool>{false});
  EXPECT_EQ(platform_.notify_refused, std::vector<std::string>{kGuildKey});
}

TEST_F(SitePermissionsTest, APageThatMovesOnIsAskedAgainForItsNewLoad) {
  // The unanswered request is not carried over the navigation, so the next request on the new load
  // asks a second time.
  platform_.RaiseNotifyRequest(shown());
  platform_.RaiseBeforeNavigate(shown(), std::string(kGuild) + "?room=4");
  EXPECT_EQ(platform_.RaiseNotifyRequest(shown()), std::nullopt);
  EXPECT_EQ(PageOfTab(2).notify_questions.size(), 2u);
}

TEST_F(SitePermissionsTest, ADenialIsKeptAcrossARestartUntilTheMemberTakesItBack) {
  platform_.RaiseNotifyRequest(shown());
  platform_.AnswerNotifyQuestion(shown(), false);

  {
    // A second program on a new fake platform shares only user_state_directory. It must tell the
    // platform of the refusal during Start and refuse its first page without a question.
    fake::FakePlatform next_platform(run_directory());
    next_platform.user_state_directory = platform_.user_state_directory;
    Program next(next_platform);
    next.Start();
    EXPECT_EQ(next_platform.notify_refused, std::vector<std::string>{kGuildKey})
        << "told before the first page";
    const ComponentRef page = next.state().BrowserBoxes.at(1);
    EXPECT_EQ(next_platform.RaiseNotifyRequest(page), false);
    EXPECT_TRUE(next_platform.Page(page).notify_questions.empty());
  }

  // Taken back, a refused site is asked again; an allowed one is refused.
  platform_.TakeBackNotifyAnswer(shown());
  // Taking back a refusal clears it from the platform and the file, so a request after navigating
  // is pending again.
  EXPECT_TRUE(platform_.notify_refused.empty());
  EXPECT_EQ(ReadAnswers(), "");
  platform_.RaiseBeforeNavigate(shown(), kGuild);
  EXPECT_EQ(platform_.RaiseNotifyRequest(shown()), std::nullopt);
  platform_.AnswerNotifyQuestion(shown(), true);
  EXPECT_EQ(platform_.notify_allowed, std::vector<std::string>{kGuildKey});
  platform_.TakeBackNotifyAnswer(shown());
  EXPECT_TRUE(platform_.notify_allowed.empty());
  EXPECT_EQ(platform_.notify_refused, std::vector<std::string>{kGuildKey});
  // The refusal made by taking back is kept per origin, so the page in tab 1 gets false at once.
  EXPECT_EQ(platform_.RaiseNotifyRequest(behind()), false);
}

TEST_F(SitePermissionsTest, AClickOnANotificationShowsItsPageAndBringsTheWindowForward) {
  // Clicking a notification from tab 1 makes tab 1 current and presents the main window exactly
  // once.
  platform_.ClickNotification(behind());
  EXPECT_EQ(tabs().CurrentTab(), 1);
  EXPECT_EQ(platform_.presented, std::vector<int32_t>{main_window()});
}

TEST_F(SitePermissionsTest, PagesWithNoWebSiteAreRefusedUnasked) {
  for (const char* address : {"about:blank", "file:///home/member/a.html", "data:text/html,x"}) {
    // current_url is set directly on the fake page without a navigation; each address gives false
    // and no question.
    PageOfTab(2).current_url = address;
    EXPECT_EQ(platform_.RaiseNotifyRequest(shown()), false) << address;
  }
  EXPECT_TRUE(PageOfTab(2).notify_questions.empty());
}

// A kept file that cannot be believed means "ask again", never a crash.
struct KeptFileCase {
  const char* name;
  // Makes what lies at the answers' path.
  void (*make)(const std::string& path);
};

class UnbelievableAnswersTest : public SitePermissionsTest,
                                public ::testing::WithParamInterface<KeptFileCase> {
 protected:
  // The answers path is filled before the base SetUp starts the program, so the program meets it
  // during Start.
  void SetUp() override {
    std::filesystem::create_directories(session_folder());
    GetParam().make(answers_path());
    SitePermissionsTest::SetUp();
  }
};

// Whatever lies at the path, nothing is marked allowed and the first request stays pending with
// one question.
TEST_P(UnbelievableAnswersTest, MeanAskAgain) {
  EXPECT_TRUE(platform_.notify_allowed.empty());
  EXPECT_EQ(platform_.RaiseNotifyRequest(shown()), std::nullopt);
  EXPECT_EQ(PageOfTab(2).notify_questions.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnbelievableAnswersTest,
    ::testing::Values(
        KeptFileCase{"AFolder",
                     [](const std::string& path) { std::filesystem::create_directories(path); }},
        KeptFileCase{"Garbage",
                     [](const std::string& path) {
                       // The length is given explicitly because the literal holds an embedded NUL
                       // that would otherwise end the string.
                       std::ofstream(path, std::ios::binary) << std::string("\0\xff\xfe allow", 9);
                     }},
        KeptFileCase{"ALineCutShort",
                     [](const std::string& path) {
                       // Lines with an empty key, an extra word, and a last line with neither key
                       // nor newline.
                       std::ofstream(path) << "allow \nallow http://127.0.0.1:8080 extra\nallow";
                     }},
        KeptFileCase{"Unreadable",
                     [](const std::string& path) {
                       std::ofstream(path) << "allow http://127.0.0.1:8080\n";
                       // Root reads it all the same; then it is believed, as it should be.
                       chmod(path.c_str(), 0);
                       // Under root the file is removed, so this case falls back to a missing
                       // file, which also means ask again.
                       if (geteuid() == 0) std::filesystem::remove(path);
                     }}),
    CaseName());

// OriginOf lower-cases scheme and host, drops user info and a trailing dot, and fills in port 80
// or 443. An out-of-range or non-numeric port, a missing host, or an ftp or about address gives
// nullopt.
TEST(SiteOriginTest, IsSchemeHostAndPort) {
  const struct {
    const char* address;
    const char* key;  // "" for none
  } cases[] = {
      {"http://127.0.0.1:8080/chat?x#y", "http://127.0.0.1:8080"},
      {"HTTPS://Guild.Example.ORG./raid", "https://guild.example.org:443"},
      {"http://example.org", "http://example.org:80"},
      {"http://user:pw@example.org:81/", "http://example.org:81"},
      {"http://[::1]:9000/", "http://[::1]:9000"},
      {"http://[::1]/", "http://[::1]:80"},
      {"http://example.org:99999/", ""},
      {"http://example.org:8x/", ""},
      {"http:///nohost", ""},
      {"ftp://example.org/", ""},
      {"about:blank", ""},
  };
  for (const auto& c : cases) {
    const std::optional<SiteOrigin> origin = OriginOf(c.address);
    EXPECT_EQ(origin ? origin->Key() : "", c.key) << c.address;
    if (origin) {
      // Every key must parse back through OriginOfKey to an equal origin.
      EXPECT_EQ(OriginOfKey(origin->Key()), origin) << c.address;
    }
  }
  EXPECT_EQ(OriginOfKey("http://example.org"), std::nullopt) << "a key writes its port";
}

}  // namespace
}  // namespace tavern
