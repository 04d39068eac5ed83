// Pages behind go to sleep once unseen for the minutes config.ini gives,
// or one at each report that memory is short, and wake when shown; the
// shown page and pages that must stay awake never sleep.
#include <gtest/gtest.h>

#include "browsing/page_sleep.h"
#include "core/case_name.h"
#include "core/program_fixture.h"
#include "settings/sleep_setting.h"

namespace tavern {
namespace {

constexpr int64_t kMinute = 60'000;
constexpr int kCheck = PageSleep::kCheckMilliseconds;

// Three pages open: tab 1 the home page, tabs 2 and 3 typed, tab 3 shown.
class PageSleepTest : public ProgramTest {
 protected:
  void StartWith(const std::string& memory_section) {
    WriteConfig("[主页]\r\nhomepage=http://127.0.0.1/1\r\n" + memory_section);
    Start();
    OpenTyped("http://127.0.0.1/2");
    OpenTyped("http://127.0.0.1/3");
  }
  // Which tabs sleep, by tab number.
  std::vector<int> Sleeping() {
    std::vector<int> asleep;
    for (int k = 1; k <= boxes().size(); ++k) {
      if (PageOfTab(k).asleep) asleep.push_back(k);
    }
    return asleep;
  }
  void Wait(int64_t milliseconds) { platform_.AdvanceClock(milliseconds); }
};

TEST_F(PageSleepTest, PagesUnseenForTheMinutesSleepAndTheShownOneNever) {
  StartWith("[内存]\r\nsleep_minutes=10\r\n");
  Wait(10 * kMinute - kCheck);
  EXPECT_EQ(Sleeping(), std::vector<int>{}) << "not yet ten minutes";
  Wait(2 * kCheck);
  EXPECT_EQ(Sleeping(), (std::vector<int>{1, 2}));
  Wait(60 * kMinute);
  EXPECT_EQ(Sleeping(), (std::vector<int>{1, 2}));
  EXPECT_EQ(PageOfTab(1).sleeps, std::vector<std::string>{"sleep http://127.0.0.1/1"});
}

TEST_F(PageSleepTest, APageSleepsAtItsMinuteNotAtTheNextRegularLook) {
  StartWith("[内存]\r\nsleep_minutes=10\r\n");
  Wait(7'000);
  platform_.ClickTab(1);
  Wait(10 * kMinute - 7'000);
  EXPECT_EQ(Sleeping(), (std::vector<int>{2}));
  Wait(7'000 - 1);
  EXPECT_EQ(Sleeping(), (std::vector<int>{2})) << "tab 3 was left 7 s later";
  Wait(1);
  EXPECT_EQ(Sleeping(), (std::vector<int>{2, 3}));
}

TEST_F(PageSleepTest, AShownPageWakesAndSleepsAgainOnlyAfterTheMinutesFromWhenItWasLeft) {
  StartWith("[内存]\r\nsleep_minutes=10\r\n");
  Wait(11 * kMinute);
  platform_.ClickTab(1);
  EXPECT_EQ(Sleeping(), (std::vector<int>{2}));
  EXPECT_EQ(AddressText(), "http://127.0.0.1/1");
  Wait(5 * kMinute);
  platform_.ClickTab(2);
  EXPECT_EQ(Sleeping(), (std::vector<int>{})) << "tab 3 was left only five minutes ago";
  Wait(5 * kMinute + kCheck);
  EXPECT_EQ(Sleeping(), (std::vector<int>{3}));
  Wait(5 * kMinute);
  EXPECT_EQ(Sleeping(), (std::vector<int>{1, 3}));
  EXPECT_EQ(PageOfTab(1).sleeps,
            (std::vector<std::string>{"sleep http://127.0.0.1/1", "wake http://127.0.0.1/1",
                                      "sleep http://127.0.0.1/1"}));
}

TEST_F(PageSleepTest, APageThatMustStayAwakeStaysAwakeAndSleepsOnceItMay) {
  StartWith("");
  PageOfTab(1).stay_awake = true;
  Wait(kDefaultSleepMinutes * kMinute + kCheck);
  EXPECT_EQ(Sleeping(), std::vector<int>{2});
  PageOfTab(1).stay_awake = false;
  Wait(kCheck);
  EXPECT_EQ(Sleeping(), (std::vector<int>{1, 2}));
}

TEST_F(PageSleepTest, APageThatMayNotifyOrAsksToStaysAwake) {
  StartWith("");
  // Tab 4's site is allowed; tab 1 asks for its site, and the question
  // stays open; tab 2, of that site too, has not asked.
  OpenTyped("http://127.0.0.4/chat");
  EXPECT_EQ(platform_.RaiseNotifyRequest(boxes().at(4)), std::nullopt);
  platform_.AnswerNotifyQuestion(boxes().at(4), true);
  platform_.ClickTab(3);
  EXPECT_EQ(platform_.RaiseNotifyRequest(boxes().at(1)), std::nullopt);
  Wait(kDefaultSleepMinutes * kMinute + kCheck);
  EXPECT_EQ(Sleeping(), std::vector<int>{2});
}

TEST_F(PageSleepTest, ClosedAndNewTabsFollow) {
  StartWith("[内存]\r\nsleep_minutes=1\r\n");
  Wait(kMinute + kCheck);
  OpenTyped("http://127.0.0.1/4");
  Select("关闭当前页");
  // A close shows tab 1, which wakes; tab 3 was left only now.
  EXPECT_EQ(boxes().size(), 3);
  EXPECT_EQ(tabs().CurrentTab(), 1);
  EXPECT_EQ(Sleeping(), std::vector<int>{2});
  Wait(kMinute + kCheck);
  EXPECT_EQ(Sleeping(), (std::vector<int>{2, 3}));
}

struct SettingCase {
  std::string name;
  std::string section;
  int minutes;
};

class SleepSetting : public ProgramTest, public ::testing::WithParamInterface<SettingCase> {};

TEST_P(SleepSetting, ReadsTheMinutesOrTheDefault) {
  WriteConfig("[主页]\r\nhomepage=http://127.0.0.1/1\r\n" + GetParam().section);
  Start();
  EXPECT_EQ(program_.state().SleepMinutes, GetParam().minutes);
}

INSTANTIATE_TEST_SUITE_P(
    Values, SleepSetting,
    ::testing::Values(
        SettingCase{"None", "", kDefaultSleepMinutes},
        SettingCase{"Given", "[内存]\r\nsleep_minutes=25\r\n", 25},
        SettingCase{"Spaced", "[内存]\r\nsleep_minutes= 3 \r\n", 3},
        SettingCase{"Never", "[内存]\r\nsleep_minutes=0\r\n", 0},
        SettingCase{"Negative", "[内存]\r\nsleep_minutes=-5\r\n", kDefaultSleepMinutes},
        SettingCase{"Words", "[内存]\r\nsleep_minutes=ten\r\n", kDefaultSleepMinutes},
        SettingCase{"Fraction", "[内存]\r\nsleep_minutes=2.5\r\n", kDefaultSleepMinutes},
        SettingCase{"Huge", "[内存]\r\nsleep_minutes=99999999999999999999\r\n",
                    kLongestSleepMinutes}),
    CaseName());

TEST_F(PageSleepTest, ZeroMinutesMeansNever) {
  StartWith("[内存]\r\nsleep_minutes=0\r\n");
  Wait(24 * 60 * kMinute);
  EXPECT_EQ(Sleeping(), std::vector<int>{});
  EXPECT_TRUE(platform_.PendingTimers().empty());
  platform_.ReportMemoryPressure(true);
  EXPECT_EQ(Sleeping(), std::vector<int>{}) << "not under memory pressure either";
}

// Four tabs of four sites, each shown a second after the one before; then
// tab 2 and tab 4 again: least recently shown are tabs 1, 3, 2, and tab 4
// is shown.
class MemoryPressureTest : public PageSleepTest {
 protected:
  void SetUp() override {
    WriteConfig("[主页]\r\nhomepage=http://127.0.0.1/1\r\n");
    Start();
    for (const char* address : {"http://127.0.0.2/2", "http://127.0.0.3/3", "http://127.0.0.4/4"}) {
      Wait(1000);
      OpenTyped(address);
    }
    Wait(1000);
    platform_.ClickTab(2);
    Wait(1000);
    platform_.ClickTab(4);
  }
};

TEST_F(MemoryPressureTest, EachReportSleepsTheLeastRecentlyShownPageUntilNoneIsLeft) {
  const std::vector<std::vector<int>> after_each_report = {{1}, {1, 3}, {1, 2, 3}, {1, 2, 3}};
  for (const std::vector<int>& expected : after_each_report) {
    Wait(2000);
    platform_.ReportMemoryPressure(true);
    EXPECT_EQ(Sleeping(), expected);
  }
  EXPECT_EQ(PageOfTab(1).sleeps, std::vector<std::string>{"sleep http://127.0.0.1/1"});
}

TEST_F(MemoryPressureTest, SleepingStopsWhenMemoryIsNoLongerShort) {
  ASSERT_TRUE(platform_.ReportMemoryPressure(true));
  platform_.ReportMemoryPressure(false);
  Wait(kDefaultSleepMinutes * kMinute - kCheck);
  EXPECT_EQ(Sleeping(), std::vector<int>{1});
  // A page shown again is the most recent: it sleeps last.
  platform_.ClickTab(1);
  platform_.ClickTab(4);
  platform_.ReportMemoryPressure(true);
  platform_.ReportMemoryPressure(true);
  EXPECT_EQ(Sleeping(), (std::vector<int>{2, 3}));
}

TEST_F(MemoryPressureTest, PagesThatMustStayAwakeOrMayNotifyArePassedOver) {
  // Tab 1's question to notify stays open; tab 3 must stay awake.
  EXPECT_EQ(platform_.RaiseNotifyRequest(boxes().at(1)), std::nullopt);
  PageOfTab(3).stay_awake = true;
  platform_.ReportMemoryPressure(true);
  EXPECT_EQ(Sleeping(), std::vector<int>{2});
  platform_.ReportMemoryPressure(true);
  EXPECT_EQ(Sleeping(), std::vector<int>{2}) << "no other page may sleep";
  PageOfTab(3).stay_awake = false;
  platform_.ReportMemoryPressure(true);
  EXPECT_EQ(Sleeping(), (std::vector<int>{2, 3}));
}

}  // namespace
}  // namespace tavern
