// Notifications on the real program, with a notification service of the
// test's own on a private session bus: the site's question over its tab,
// the page's notifications on the desktop and a click on one back to its
// tab, the answer kept across a restart and taken back from the page's
// menu, a page that floods, and no service at all.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "browsing/session_keeper.h"
#include "browsing/site_permissions.h"
#include "gtk/notification_service.h"
#include "gtk/page/engine_page.h"
#include "gtk/page/permissions/notify_budget.h"
#include "gtk/page_input.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

// Asks on ask(); notify() shows one, which titles the page when clicked
// and is kept as `last` for close().
constexpr const char* kChat = R"(<!doctype html><title>chat</title>
<p id=text style="font-size:30px">公会聊天</p>
<script>
function ask() {
  Notification.requestPermission().then(p => { document.title = 'permission:' + p; });
}
let last = null;
function notify(title, body, tag) {
  last = new Notification(title, {body: body, tag: tag || ''});
  last.onclick = () => { document.title = 'clicked:' + title; };
}
</script>)";

class NotificationsOnGtk : public ProgramOnGtk {
 protected:
  void SetUp() override {
    server_.AddPage("/chat", "text/html", kChat);
    server_.AddPage("/other", "text/html", Page("other", "another page"));
    WriteHomePage(server_.Url("/chat"));
  }
  // The program lets go of the bus before the bus goes.
  void TearDown() override {
    platform_.reset();
    program_.reset();
    service_.reset();
  }
  // Starts the bus, with or without the service, then the program.
  void StartWith(bool service) {
    service_ = std::make_unique<NotificationService>(service);
    if (service) {
      ASSERT_TRUE(WaitFor([&] { return service_->ready(); }));
    }
    ASSERT_TRUE(Start());
  }
  gtk::EnginePage& EngineOf(int k) { return dynamic_cast<gtk::EnginePage&>(*PageOfTab(k).page()); }
  gtk::NotifyQuestion& QuestionOf(int k) { return EngineOf(k).notify_permission().question(); }
  std::string Title(int k) { return RunScript(k, "document.title"); }
  // The page asks, as after a click of the member's; waits for its question.
  void Ask(int k) {
    RunScript(k, "ask()");
    ASSERT_TRUE(WaitFor([&] { return QuestionReady(k); }));
  }
  // The question is on screen, its buttons laid out to be clicked.
  bool QuestionReady(int k) {
    GtkWidget* deny = GTK_WIDGET(QuestionOf(k).deny_button().gobj());
    return QuestionOf(k).is_shown() && gtk_widget_get_mapped(deny) &&
           gtk_widget_get_allocated_width(deny) > 1;
  }
  // Page k asks and the member answers from the question's buttons.
  void AskAndAnswer(int k, bool allow) {
    Ask(k);
    Click(GTK_WIDGET((allow ? QuestionOf(k).allow_button() : QuestionOf(k).deny_button()).gobj()));
    const std::string granted = allow ? "permission:granted" : "permission:denied";
    ASSERT_TRUE(WaitFor([&] { return Title(k) == granted; }));
  }
  // Everything sent to the desktop has had its answer.
  bool DesktopAnswered() {
    gtk::DesktopNotifications* desktop = platform_->desktop_notifications();
    return desktop != nullptr && desktop->waiting() == 0;
  }
  std::string Site() const { return server_.Url("/").substr(0, server_.Url("/").size() - 1); }
  std::string Answers() const {
    std::ifstream in(std::string(g_get_user_state_dir()) + "/" + kSessionFolderName + "/" +
                     kSiteAnswersFileName);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  void RightClickPage() {
    PageInput(ViewOfTab(1), [this](const std::string& s) {
      return RunScript(1, s);
    }).ClickElement("text", 3);
    ASSERT_TRUE(WaitFor([] { return OpenContextMenu() != nullptr; }));
  }
  void Restart() {
    platform_.reset();
    program_.reset();
    ASSERT_TRUE(Start());
  }

  std::unique_ptr<NotificationService> service_;
};

TEST_F(NotificationsOnGtk, AnAllowedPagesNotificationsReachTheDesktopAndAClickShowsItsTab) {
  StartWith(/*service=*/true);
  Ask(1);
  EXPECT_EQ(QuestionOf(1).text(), "127.0.0.1 想向你发送通知");
  EXPECT_EQ(RunScript(1, "1 + 1"), "2") << "the page goes on under its question";
  // Asked again and again: the one question stays.
  RunScript(1, "ask(); ask(); ask()");
  Click(GTK_WIDGET(QuestionOf(1).allow_button().gobj()));
  ASSERT_TRUE(WaitFor([&] { return Title(1) == "permission:granted"; }));
  EXPECT_FALSE(QuestionOf(1).is_shown());
  EXPECT_EQ(Answers(), "allow " + Site() + "\n");

  RunScript(1, "notify('集合', '今晚八点 团本 <b>开打</b>', 'raid')");
  ASSERT_TRUE(WaitFor([&] { return service_->received().size() == 1 && DesktopAnswered(); }));
  const NotificationService::Notify first = service_->received()[0];
  EXPECT_EQ(first.app_name, "酒馆浏览器");
  EXPECT_EQ(first.summary, "集合");
  EXPECT_EQ(first.body, "127.0.0.1\n今晚八点 团本 <b>开打</b>") << "the host, then the page's body";
  EXPECT_EQ(first.app_icon, "tavern-browser");
  EXPECT_EQ(first.desktop_entry, "tavern-browser");
  EXPECT_EQ(first.replaces_id, 0u);
  ASSERT_FALSE(first.actions.empty());
  EXPECT_EQ(first.actions[0], "default");

  // The same tag takes the earlier one's place.
  RunScript(1, "notify('集合', '改到九点', 'raid')");
  ASSERT_TRUE(WaitFor([&] { return service_->received().size() == 2 && DesktopAnswered(); }));
  EXPECT_TRUE(WaitFor(
      [&] { return !service_->closed().empty() && service_->closed().front() == first.id; }));

  // Another tab in front, then a click on the notification.
  OpenTyped(server_.Url("/other"));
  ASSERT_TRUE(WaitFor([&] { return tabs().CurrentTab() == 2 && IsOnScreen(2); }));
  service_->Click(service_->received()[1].id);
  EXPECT_TRUE(WaitFor([&] { return tabs().CurrentTab() == 1 && IsOnScreen(1); }));
  EXPECT_TRUE(WaitFor([&] { return Title(1) == "clicked:集合"; })) << "the page hears the click";

  // The page's own close() takes it off the desktop.
  RunScript(1, "notify('散会', '', 'end'); setTimeout(() => last.close(), 0)");
  ASSERT_TRUE(WaitFor([&] { return service_->received().size() == 3; }));
  const uint32_t third = service_->received()[2].id;
  EXPECT_TRUE(
      WaitFor([&] { return !service_->closed().empty() && service_->closed().back() == third; }));
}

TEST_F(NotificationsOnGtk, APageBehindAsksOverItsOwnTabWhenShown) {
  StartWith(/*service=*/true);
  OpenTyped(server_.Url("/other"));
  ASSERT_TRUE(WaitFor([&] { return tabs().CurrentTab() == 2 && IsOnScreen(2); }));
  RunScript(1, "ask()");
  ASSERT_TRUE(WaitFor([&] { return QuestionOf(1).is_shown(); }));
  EXPECT_EQ(tabs().CurrentTab(), 2) << "the question brings no tab forward";
  EXPECT_FALSE(gtk_widget_get_mapped(GTK_WIDGET(QuestionOf(1).allow_button().gobj())));
  ClickTab(1);
  ASSERT_TRUE(WaitFor([&] {
    return IsOnScreen(1) && gtk_widget_get_mapped(GTK_WIDGET(QuestionOf(1).allow_button().gobj()));
  }));
}

TEST_F(NotificationsOnGtk, ADenialIsKeptAcrossARestartAndTheMemberCanTakeItBack) {
  StartWith(/*service=*/true);
  AskAndAnswer(1, /*allow=*/false);
  EXPECT_EQ(Answers(), "deny " + Site() + "\n");

  Restart();
  RunScript(1, "ask()");
  ASSERT_TRUE(WaitFor([&] { return Title(1) == "permission:denied"; }));
  EXPECT_FALSE(QuestionOf(1).is_shown());

  // From the page's menu: asked again, from the site's next start.
  RightClickPage();
  ASSERT_TRUE(ActivateMenuItem(OpenContextMenu(), "重新询问 127.0.0.1 能否发送通知"));
  ASSERT_TRUE(WaitFor([&] { return Answers().empty(); }));
  Restart();
  AskAndAnswer(1, /*allow=*/true);

  // An allowed site taken back shows nothing more, at once, and the page goes on.
  RightClickPage();
  ASSERT_TRUE(ActivateMenuItem(OpenContextMenu(), "不再接收 127.0.0.1 的通知"));
  ASSERT_TRUE(WaitFor([&] { return Answers() == "deny " + Site() + "\n"; }));
  RunScript(1, "notify('还在吗', '')");
  ASSERT_TRUE(SyncWithPage(1));
  EXPECT_TRUE(service_->received().empty());
}

// The engine is told the kept answers for each page process it starts once
// the program has read them: a site's pages know it from their start.
TEST_F(NotificationsOnGtk, AnAnswerKeptBeforeTheStartHoldsFromThePagesStart) {
  const std::string folder = std::string(g_get_user_state_dir()) + "/" + kSessionFolderName;
  std::filesystem::create_directories(folder);
  const std::string other = OtherSiteUrl("/chat");
  std::ofstream(folder + "/" + kSiteAnswersFileName)
      << "allow " << other.substr(0, other.size() - 5) << "\n";
  StartWith(/*service=*/true);
  OpenTyped(other);
  ASSERT_TRUE(WaitLoaded(2, other));
  EXPECT_EQ(RunScript(2, "Notification.permission"), "granted");
  RunScript(2, "notify('集合', '')");
  EXPECT_TRUE(WaitFor([&] { return service_->received().size() == 1; }));
  EXPECT_FALSE(QuestionOf(2).is_shown());
}

TEST_F(NotificationsOnGtk, AFloodOfNotificationsShowsAFewAndThePageGoesOn) {
  StartWith(/*service=*/true);
  AskAndAnswer(1, /*allow=*/true);
  const auto start = std::chrono::steady_clock::now();
  RunScript(1,
            "for (let i = 0; i < 1000; i++) notify('刷屏 ' + i, '第 ' + i + ' 条');"
            "document.title = 'flooded'");
  ASSERT_TRUE(WaitFor([&] { return Title(1) == "flooded"; }));
  ASSERT_TRUE(SyncWithPage(1));
  ASSERT_TRUE(WaitFor([&] { return DesktopAnswered(); }));
  const auto took = std::chrono::steady_clock::now() - start;
  const auto refills = std::chrono::duration_cast<std::chrono::milliseconds>(took).count() /
                       gtk::NotifyBudget::kRefillMs;
  const std::size_t shown = service_->received().size();
  EXPECT_GE(shown, static_cast<std::size_t>(gtk::NotifyBudget::kBurst));
  EXPECT_LE(shown, static_cast<std::size_t>(gtk::NotifyBudget::kBurst + refills + 1));
  EXPECT_EQ(RunScript(1, "1 + 1"), "2");
}

TEST(NotifyBudgetTest, ABurstThenOneEachRefill) {
  using gtk::NotifyBudget;
  NotifyBudget budget;
  const int64_t start = 1'000'000;
  int taken = 0;
  for (int i = 0; i < 100; ++i) taken += budget.TryTake("http://a:80", start) ? 1 : 0;
  EXPECT_EQ(taken, NotifyBudget::kBurst);
  EXPECT_TRUE(budget.TryTake("http://b:80", start)) << "each site has its own";
  EXPECT_FALSE(budget.TryTake("http://a:80", start + NotifyBudget::kRefillMs - 1));
  EXPECT_TRUE(budget.TryTake("http://a:80", start + NotifyBudget::kRefillMs));
  EXPECT_FALSE(budget.TryTake("http://a:80", start + NotifyBudget::kRefillMs));
  // A long quiet fills it again, never past the burst.
  const int64_t later = start + 1000 * NotifyBudget::kRefillMs;
  taken = 0;
  for (int i = 0; i < 100; ++i) taken += budget.TryTake("http://a:80", later) ? 1 : 0;
  EXPECT_EQ(taken, NotifyBudget::kBurst);
}

// Without a service, or without a session bus at all, the page is told
// nothing failed and the program goes on.
class NoServiceOnGtk : public NotificationsOnGtk, public ::testing::WithParamInterface<bool> {};

TEST_P(NoServiceOnGtk, ThePageGoesOn) {
  if (GetParam()) {
    StartWith(/*service=*/false);
  } else {
    ASSERT_TRUE(Start());  // the test's environment has no session bus
  }
  AskAndAnswer(1, /*allow=*/true);
  RunScript(1, "notify('集合', '今晚八点'); last.onerror = () => { document.title = 'failed'; }");
  ASSERT_TRUE(SyncWithPage(1));
  ASSERT_TRUE(WaitFor([&] { return DesktopAnswered(); }));
  EXPECT_EQ(RunScript(1, "notify('再来', ''); 1 + 1"), "2");
  EXPECT_EQ(Title(1), "permission:granted");
  OpenTyped(server_.Url("/other"));
  EXPECT_TRUE(WaitLoaded(2, server_.Url("/other")));
}

INSTANTIATE_TEST_SUITE_P(Bus, NoServiceOnGtk, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& bus) {
                           return bus.param ? "AnEmptyBus" : "NoBus";
                         });

}  // namespace
}  // namespace tavern::testing
