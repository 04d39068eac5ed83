// A page's alert, confirm and prompt reach the member as dialogs over the
// page's tab; the member's answer is the page's, and the rest of the
// program goes on meanwhile.
#include <gtest/gtest.h>

#include <string>

#include "gtk/page/dialogs/page_dialog_box.h"
#include "gtk/page/engine_page.h"
#include "gtk/page/process_watch/responsiveness_watch.h"
#include "gtk/page_input.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

// ask(kind) asks one question once the script that called it has returned;
// the page's title then reads what it received.
constexpr const char* kAskScript = R"JS(
function ask(kind) {
  setTimeout(() => {
    let received;
    if (kind === 'alert') received = alert('请输入标题');
    else if (kind === 'confirm') received = confirm('确定要删除这个帖子吗？');
    else received = prompt('你的名字？', '无名');
    document.title = 'received:' + received;
  }, 0);
  return 'asked';
}
function askOften(times) {
  setTimeout(() => {
    const received = [];
    for (let i = 0; i < times; ++i) received.push(confirm('第' + i + '次'));
    document.title = 'received:' + received.join(',');
  }, 0);
  return 'asked';
}
)JS";

// Builds the page served at /ask. Its title "提问" stays as the tab's caption until a dialog returns
// and ask() rewrites it, so tests use that caption to tell that the page is still waiting.
std::string AskPage() { return Page("提问", std::string("<script>") + kAskScript + "</script>"); }

class PageDialogsTest : public ProgramOnGtk {
 protected:
  // The page and the home page are set before Start(), so tab 1 comes up already showing /ask.
  void SetUp() override {
    server_.AddPage("/ask", "text/html", AskPage());
    WriteHomePage(server_.Url("/ask"));
    ASSERT_TRUE(Start());
  }

  gtk::PageDialogs& DialogsOf(int k) {
    // A dynamic_cast on a reference throws std::bad_cast if tab k's page is not an EnginePage.
    return dynamic_cast<gtk::EnginePage&>(*PageOfTab(k).page()).dialogs();
  }
  // The dialog on screen over tab k, once it is there and laid out (where
  // the pointer goes to click it or to type); null when none came.
  gtk::PageDialogBox* ShownDialog(int k) {
    if (!WaitFor([&] {
          gtk::PageDialogBox* box = DialogsOf(k).shown();
          return box != nullptr && box->ok_button().get_mapped();
        })) {
      return nullptr;
    }
    // A mapped button may not be painted yet. Waiting for the main window's frame clock to paint
    // puts the dialog where later clicks and keys will land.
    GdkFrameClock* clock = gtk_widget_get_frame_clock(GTK_WIDGET(main_window().window().gobj()));
    EXPECT_TRUE(WaitForPaintedFrames({clock}));
    // Read again here because the box seen inside the wait was local to the lambda.
    return DialogsOf(k).shown();
  }
  // Returns the script's own value, "asked". The dialog opens from setTimeout, so RunScript does
  // not block on it.
  std::string Ask(int k, const std::string& kind) { return RunScript(k, "ask('" + kind + "')"); }
  // The caption follows document.title. For example, a confirm answered OK reads "received:true",
  // and a cancelled prompt reads "received:null".
  bool Received(int k, const std::string& what) {
    return WaitFor([&] { return PageOfTab(k).Caption() == "received:" + what; });
  }
  // Tests use this to check that a key meant for a dialog did not close the main window.
  bool WindowOpen() { return platform_->window(1) != nullptr; }
  // Opens `address` in a new tab and waits until it has loaded.
  void OpenTab(const std::string& address) {
    // The new tab's index is one past the old count: with one tab open, it opens as tab 2.
    const int before = boxes().size();
    OpenTyped(address);
    ASSERT_TRUE(WaitFor([&] { return boxes().size() == before + 1; }));
    ASSERT_TRUE(WaitLoaded(before + 1, address));
  }
};

enum class Answer { kEnter, kEscape, kTypeThenEnter, kClickCancel };

// Each case gives a gtest name, the ask() branch to take, how to answer, and the text after
// "received:", which is the String() of the JavaScript result.
struct QuestionCase {
  const char* name;
  const char* kind;
  Answer answer;
  const char* received;
};

// Lets gtest print a case by its name alone.
void PrintTo(const QuestionCase& c, std::ostream* out) { *out << c.name; }

class PageQuestionTest : public PageDialogsTest,
                         public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(PageQuestionTest, TheMembersAnswerIsThePagesAnswer) {
  const QuestionCase& c = GetParam();
  ASSERT_EQ(Ask(1, c.kind), "asked");
  gtk::PageDialogBox* box = ShownDialog(1);
  ASSERT_NE(box, nullptr);
  const std::string site = server_.Url("/").substr(sizeof("http://") - 1);
  EXPECT_EQ(box->caption(), site.substr(0, site.size() - 1) + " 上的网页显示：");
  // Only alert has no cancel button, so cancel_button() is a pointer that is null for alert.
  EXPECT_EQ(box->cancel_button() != nullptr, std::string(c.kind) != "alert");
  EXPECT_EQ(box->stop_check(), nullptr) << "a first dialog offers no stop";
  if (std::string(c.kind) == "prompt") {
    EXPECT_EQ(box->text(), "你的名字？");
    EXPECT_EQ(box->entry().get_text(), "无名");
    EXPECT_TRUE(box->entry().has_focus());
  } else {
    EXPECT_EQ(box->text(),
              std::string(c.kind) == "alert" ? "请输入标题" : "确定要删除这个帖子吗？");
    EXPECT_TRUE(box->ok_button().has_focus());
  }
  // The page waits for the member.
  EXPECT_EQ(PageOfTab(1).Caption(), "提问");
  GtkWidget* focus = GTK_WIDGET(box->ok_button().gobj());
  switch (c.answer) {
    case Answer::kEnter:
      PressKey(focus, GDK_KEY_Return);
      break;
    case Answer::kEscape:
      PressKey(focus, GDK_KEY_Escape);
      break;
    case Answer::kTypeThenEnter:
      // The default text is selected: typing replaces it.
      PressKey(focus, GDK_KEY_l);
      // The first key "l" plus the typed "i lei" give "li lei", the text the PromptWithText case
      // expects.
      PageInput::Type("i lei");
      PageInput::Press(GDK_KEY_Return);
      break;
    case Answer::kClickCancel:
      Click(GTK_WIDGET(box->cancel_button()->gobj()));
      break;
  }
  EXPECT_TRUE(Received(1, c.received)) << "title: " << PageOfTab(1).Caption();
  EXPECT_EQ(DialogsOf(1).shown(), nullptr);
  EXPECT_TRUE(WindowOpen()) << "the key closed the window";
  // The view is insensitive while a dialog stands (TabMovesRoundTheDialog checks it) and must be
  // sensitive again once the dialog is answered.
  EXPECT_TRUE(gtk_widget_is_sensitive(GTK_WIDGET(ViewOfTab(1)))) << "the page stays disabled";
}

// Enter picks OK and Escape picks cancel. Alert returns undefined either way, confirm returns true
// or false, and prompt returns its text or null.
INSTANTIATE_TEST_SUITE_P(
    Cases, PageQuestionTest,
    ::testing::Values(QuestionCase{"Alert", "alert", Answer::kEnter, "undefined"},
                      QuestionCase{"AlertEscape", "alert", Answer::kEscape, "undefined"},
                      QuestionCase{"ConfirmOk", "confirm", Answer::kEnter, "true"},
                      QuestionCase{"ConfirmCancel", "confirm", Answer::kEscape, "false"},
                      QuestionCase{"PromptWithText", "prompt", Answer::kTypeThenEnter, "li lei"},
                      QuestionCase{"PromptCancelled", "prompt", Answer::kClickCancel, "null"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(PageDialogsTest, TabMovesRoundTheDialogAndThePageTakesNoInput) {
  ASSERT_EQ(Ask(1, "confirm"), "asked");
  gtk::PageDialogBox* box = ShownDialog(1);
  ASSERT_NE(box, nullptr);
  GtkWidget* ok = GTK_WIDGET(box->ok_button().gobj());
  // While the dialog stands, the page's view takes no input.
  EXPECT_FALSE(gtk_widget_is_sensitive(GTK_WIDGET(ViewOfTab(1))));
  // Tab goes from OK to cancel and back again. Shift-Tab, sent as ISO_Left_Tab, goes the other
  // way.
  PressKey(ok, GDK_KEY_Tab);
  EXPECT_TRUE(WaitFor([&] { return box->cancel_button()->has_focus(); }));
  PageInput::Press(GDK_KEY_Tab);
  EXPECT_TRUE(WaitFor([&] { return box->ok_button().has_focus(); }));
  PageInput::Press(GDK_KEY_ISO_Left_Tab);
  EXPECT_TRUE(WaitFor([&] { return box->cancel_button()->has_focus(); }));
  // Enter on 取消 is 取消.
  PageInput::Press(GDK_KEY_Return);
  EXPECT_TRUE(Received(1, "false"));
}

TEST_F(PageDialogsTest, ADialogOfATabBehindWaitsUntilItsTabIsShown) {
  // Tab 2 is on another site, so it does not share tab 1's engine process, and tab 1 can answer
  // while tab 2 waits.
  OpenTab(OtherSiteUrl("/ask"));
  ClickTab(1);
  ASSERT_TRUE(WaitFor([&] { return FrontTab() == 1; }));
  ASSERT_EQ(Ask(2, "confirm"), "asked");
  // asked() counts the question as received even though nothing is shown while its tab is behind.
  ASSERT_TRUE(WaitFor([&] { return DialogsOf(2).asked() == 1; }));
  EXPECT_EQ(DialogsOf(2).shown(), nullptr);
  // The rest of the program goes on: the front page answers.
  EXPECT_TRUE(SyncWithPage(1));
  // The caption is unchanged because confirm has not returned yet.
  EXPECT_EQ(PageOfTab(2).Caption(), "提问");

  ClickTab(2);
  gtk::PageDialogBox* box = ShownDialog(2);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(WaitFor([&] { return box->ok_button().has_focus(); }));
  PressKey(GTK_WIDGET(box->ok_button().gobj()), GDK_KEY_Return);
  EXPECT_TRUE(Received(2, "true"));
}

TEST_F(PageDialogsTest, SwitchingTabsHidesTheDialogAndBringsItBack) {
  OpenTab(OtherSiteUrl("/ask"));
  ASSERT_EQ(Ask(2, "prompt"), "asked");
  ASSERT_NE(ShownDialog(2), nullptr);
  ClickTab(1);
  ASSERT_TRUE(WaitFor([&] { return FrontTab() == 1; }));
  // shown() still returns the box while its tab is behind; the box is only unmapped, so
  // dereferencing it here is fine.
  EXPECT_FALSE(DialogsOf(2).shown()->ok_button().get_mapped());
  // The other tab is the member's to use.
  EXPECT_EQ(Ask(1, "confirm"), "asked");
  gtk::PageDialogBox* other = ShownDialog(1);
  ASSERT_NE(other, nullptr);
  Click(GTK_WIDGET(other->ok_button().gobj()));
  EXPECT_TRUE(Received(1, "true"));

  ClickTab(2);
  gtk::PageDialogBox* box = ShownDialog(2);
  ASSERT_NE(box, nullptr);
  // The prompt's default text survives the hiding, and OK returns it unchanged.
  EXPECT_EQ(box->entry().get_text(), "无名");
  Click(GTK_WIDGET(box->ok_button().gobj()));
  EXPECT_TRUE(Received(2, "无名"));
}

TEST_F(PageDialogsTest, ClosingTheTabAnswersCancelAndLetsItsProcessGoOn) {
  // Of one site, so of one engine process: the first page answers only once
  // the second's question is answered.
  OpenTab(server_.Url("/ask"));
  ASSERT_EQ(Ask(2, "confirm"), "asked");
  ASSERT_NE(ShownDialog(2), nullptr);
  // The handler is registered before the right click (button 3) on tab 2 opens that tab's menu.
  WhenPopupOpens([](Gtk::Menu& menu) { ChooseItem(menu, "关闭当前页"); });
  ClickTab(2, 3);
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 1; }));
  // Tab 1 shares the process with the closed tab. It answers only if closing the tab answered the
  // waiting confirm.
  EXPECT_TRUE(SyncWithPage(1));
  EXPECT_TRUE(WindowOpen());
}

TEST_F(PageDialogsTest, TheWindowClosesWhileADialogIsOpen) {
  ASSERT_EQ(Ask(1, "confirm"), "asked");
  ASSERT_NE(ShownDialog(1), nullptr);
  // The window's close box.
  gtk_window_close(main_window().window().gobj());
  // The window closes even though a page dialog is still waiting for an answer.
  EXPECT_TRUE(WaitFor([&] { return !WindowOpen(); }));
}

TEST_F(PageDialogsTest, EscOutsideTheDialogClosesTheWindow) {
  ASSERT_EQ(Ask(1, "confirm"), "asked");
  ASSERT_NE(ShownDialog(1), nullptr);
  Click(GTK_WIDGET(address_box().entry().gobj()));
  ASSERT_TRUE(WaitFor([&] { return address_box().entry().has_focus(); }));
  // Escape outside the dialog closes the window. Escape on the dialog itself only answers it, as
  // in the AlertEscape and ConfirmCancel cases.
  PressKey(GTK_WIDGET(address_box().entry().gobj()), GDK_KEY_Escape);
  EXPECT_TRUE(WaitFor([&] { return !WindowOpen(); }));
}

TEST_F(PageDialogsTest, FromTheThirdDialogInARowTheMemberMayStopThem) {
  ASSERT_EQ(RunScript(1, "askOften(6)"), "asked");
  for (int asked = 1; asked <= 3; ++asked) {
    gtk::PageDialogBox* box = ShownDialog(1);
    ASSERT_NE(box, nullptr) << "dialog " << asked;
    EXPECT_EQ(box->text(), "第" + std::to_string(asked - 1) + "次");
    if (asked < 3) {
      EXPECT_EQ(box->stop_check(), nullptr) << "dialog " << asked;
      Click(GTK_WIDGET(box->ok_button().gobj()));
      // Each confirm brings a new box, so the wait is for shown() to change from the one just
      // answered.
      ASSERT_TRUE(WaitFor([&] { return DialogsOf(1).shown() != box; }));
      continue;
    }
    ASSERT_NE(box->stop_check(), nullptr);
    EXPECT_EQ(box->stop_check()->get_label(), gtk::kStopDialogsText);
    // Ticking stop and then pressing Enter answers the third confirm true. The other three then
    // return false without a box.
    Click(GTK_WIDGET(box->stop_check()->gobj()));
    ASSERT_TRUE(WaitFor([&] { return box->stop_check()->get_active(); }));
    PressKey(GTK_WIDGET(box->ok_button().gobj()), GDK_KEY_Return);
  }
  // The rest are answered unseen, as cancelled.
  EXPECT_TRUE(Received(1, "true,true,true,false,false,false"))
      << "title: " << PageOfTab(1).Caption();
  EXPECT_EQ(DialogsOf(1).shown(), nullptr);

  // Until the page loads a new document.
  EXPECT_EQ(RunScript(1, "location.reload(); 'reloading'"), "reloading");
  // The caption goes back to "提问" once the new document is in. Its first dialog again offers no
  // stop.
  ASSERT_TRUE(WaitFor([&] { return PageOfTab(1).Caption() == "提问"; }));
  ASSERT_TRUE(WaitLoaded(1, server_.Url("/ask")));
  ASSERT_EQ(Ask(1, "alert"), "asked");
  gtk::PageDialogBox* box = ShownDialog(1);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->stop_check(), nullptr);
  Click(GTK_WIDGET(box->ok_button().gobj()));
  EXPECT_TRUE(Received(1, "undefined"));
}

TEST_F(PageDialogsTest, APageWaitingForTheMemberIsNotSaidToHang) {
  ASSERT_EQ(Ask(1, "alert"), "asked");
  gtk::PageDialogBox* box = ShownDialog(1);
  ASSERT_NE(box, nullptr);
  // Longer than a hang takes to be said.
  Linger(std::chrono::milliseconds(gtk::ResponsivenessWatch::kPingEveryMs +
                                   gtk::ResponsivenessWatch::kAnswerWithinMs + 1000));
  // The wait ran past one ping interval plus the answer window, with a second to spare. A page
  // held by its dialog must still not be shown as unresponsive.
  EXPECT_NE(StatusText(), gtk::kUnresponsivePageText);
  Click(GTK_WIDGET(box->ok_button().gobj()));
  EXPECT_TRUE(Received(1, "undefined"));
  EXPECT_TRUE(SyncWithPage(1));
  // The page still does not count as hung after the answer and a round trip.
  EXPECT_NE(StatusText(), gtk::kUnresponsivePageText);
}

}  // namespace
}  // namespace tavern::testing
