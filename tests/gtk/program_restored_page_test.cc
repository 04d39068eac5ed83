// A page brought back from its kept state (a closed tab, or a page of a
// run that ended unplanned) whose first load the engine interrupts: it is
// loaded again, and until it is in, the session still keeps it whole.
#include <gtest/gtest.h>

#include <string>

#include "gtk/page_input.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

constexpr char kPost[] =
    "<p id=text style=\"font-size:30px\">a post</p><input id=field name=field>";

// Ignores the next response the view is asked about: the engine then
// interrupts the load, as it does now and then to a restored page's first.
gboolean IgnoreOneResponse(WebKitWebView* view, WebKitPolicyDecision* decision,
                           WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(IgnoreOneResponse), data);
  ++*static_cast<int*>(data);
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

class RestoredPageTest : public ProgramOnGtk {
 protected:
  void SetUp() override {
    server_.AddPage("/a", "text/html", Page("A", "<p>home</p>"));
    server_.AddHandler("/post", [this](SoupServerMessage* message) {
      // The request of the page brought back: its view exists by now, and
      // the response is decided only after this answer.
      if (interrupt_next_ && boxes().size() >= 2) {
        interrupt_next_ = false;
        g_signal_connect(ViewOfTab(2), "decide-policy", G_CALLBACK(IgnoreOneResponse),
                         &interrupted_);
      }
      const std::string body = Page("Post", kPost);
      soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
      // Asked of the server each time, never taken from a cache.
      soup_message_headers_replace(soup_server_message_get_response_headers(message),
                                   "Cache-Control", "no-store");
      soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, body.data(),
                                       body.size());
    });
    WriteHomePage(server_.Url("/a"));
    ASSERT_TRUE(Start());
  }

  bool interrupt_next_ = false;
  int interrupted_ = 0;
};

TEST_F(RestoredPageTest, WhoseFirstLoadIsInterruptedLoadsAgainWithItsTypedText) {
  OpenTyped(server_.Url("/post"));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  ASSERT_TRUE(WaitLoaded(2, server_.Url("/post")));
  PageInput(ViewOfTab(2), [this](const std::string& s) {
    return RunScript(2, s);
  }).ClickElement("field");
  PageInput::Type("half a post");
  ASSERT_TRUE(WaitFor(
      [&] { return PageOfTab(2).SessionState().find("half a post") != std::string::npos; }));

  PressKey(GTK_WIDGET(ViewOfTab(2)), GDK_KEY_w, GDK_CONTROL_MASK);
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 1; }));
  interrupt_next_ = true;
  PressKey(GTK_WIDGET(ViewOfTab(1)), GDK_KEY_t, GdkModifierType(GDK_CONTROL_MASK | GDK_SHIFT_MASK));
  ASSERT_TRUE(WaitFor([&] { return boxes().size() == 2; }));
  // While it is not in, the session keeps it at its address with its text.
  EXPECT_EQ(PageOfTab(2).url(), server_.Url("/post"));
  EXPECT_NE(PageOfTab(2).SessionState().find("half a post"), std::string::npos);

  ASSERT_TRUE(WaitFor([&] { return interrupted_ == 1; }))
      << "the engine's interruption; requests: " << server_.RequestCount("/post");
  EXPECT_TRUE(WaitLoaded(2, server_.Url("/post")));
  EXPECT_TRUE(WaitFor([&] {
    return RunScript(2, "document.getElementById('field').value") == "half a post";
  })) << "the typed text comes back";
  EXPECT_EQ(server_.RequestCount("/post"), 3) << "opened, interrupted, loaded again";
}

}  // namespace
}  // namespace tavern::testing
