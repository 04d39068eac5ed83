// Loads that fail show a page that names the address and the reason; the
// engine asks the user nothing of its own.
#include <gtest/gtest.h>

#include "components/web_view.h"
#include "gtk/local_server.h"
#include "gtk/self_signed_certificate.h"
#include "gtk/web_page_fixture.h"

namespace tavern::testing {
namespace {

// Drives failed loads through RecordedPage and checks the engine's own error page: its caption
// must equal kErrorTitle, the page's url must stay the failed address, and its body text must hold
// the title, the address and a reason string for the failure. A refused connection and an unknown
// host run as parameters of one test; a self-signed certificate, a terminated web process and a
// notification permission request each get a test of their own. Every outcome arrives
// asynchronously, so each check waits on the main loop through WaitUntil.
constexpr char kErrorTitle[] = "无法打开此网页";

std::string BodyText(RecordedPage& page) {
  // Runs through RunScript, so a script error or a timeout comes back as "<failed: ...>" text
  // instead of throwing; the empty string covers a document that has no body yet.
  return RunScript(page.view(), "document.body ? document.body.innerText : ''");
}

bool ShowsErrorPageFor(RecordedPage& page, const std::string& address) {
  // Caption and url must both match in the same poll, so a matching caption shown for some other
  // address does not count; waits up to WaitUntil's default of 20 seconds.
  return WaitUntil(
      [&] { return page.page().Caption() == kErrorTitle && page.page().url() == address; });
}

struct FailedLoadCase {
  const char* name;
  std::string address;
  const char* reason;
  // Lets gtest print only the case name when it shows a failing parameter, instead of the struct's
  // raw bytes.
  friend void PrintTo(const FailedLoadCase& c, std::ostream* out) { *out << c.name; }
};

class WebPageFailedLoadTest : public ::testing::TestWithParam<FailedLoadCase> {};

TEST_P(WebPageFailedLoadTest, ShowsAnErrorPageNamingTheAddressAndTheReason) {
  RecordedPage page;
  const std::string& address = GetParam().address;
  page.LoadTyped(address);
  ASSERT_TRUE(ShowsErrorPageFor(page, address))
      << "caption \"" << page.page().Caption() << "\", url " << page.page().url();
  // The page's own event stream must agree with its getters: the error page has to be reported as
  // a completed document at the failed address and as a title change carrying kErrorTitle.
  ASSERT_TRUE(WaitUntil([&] {
    return page.Last(kDocumentComplete) && page.Last(kDocumentComplete)->url == address;
  }));
  ASSERT_TRUE(WaitUntil(
      [&] { return page.Last(kTitleChange) && page.Last(kTitleChange)->caption == kErrorTitle; }));
  const std::string text = BodyText(page);
  EXPECT_NE(text.find(kErrorTitle), std::string::npos) << text;
  EXPECT_NE(text.find(address), std::string::npos) << text;
  EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
}

// The refused case points at a port LocalServer reports as unused; the .invalid name does not
// resolve, which gives the unknown-host failure. The last lambda names each instance after
// FailedLoadCase::name, for example
// Failures/WebPageFailedLoadTest.ShowsAnErrorPageNamingTheAddressAndTheReason/RefusedConnection.
INSTANTIATE_TEST_SUITE_P(
    Failures, WebPageFailedLoadTest,
    ::testing::Values(
        FailedLoadCase{"RefusedConnection",
                       "http://127.0.0.1:" + std::to_string(LocalServer::UnusedPort()) + "/x",
                       "服务器拒绝了连接"},
        FailedLoadCase{"UnknownHost", "http://no-such-host.invalid/", "找不到服务器"}),
    [](const ::testing::TestParamInfo<FailedLoadCase>& test) { return test.param.name; });

TEST(WebPageCertificateTest, ABadCertificateRefusesTheLoadWithAnErrorPage) {
  LocalServer secure(kSelfSignedPem);
  ASSERT_TRUE(secure.ok());
  secure.AddPage("/", "text/html", "<html><head><title>secret</title></head></html>");
  RecordedPage page;
  const std::string address = secure.Url("/");
  page.LoadTyped(address);
  ASSERT_TRUE(ShowsErrorPageFor(page, address)) << "caption \"" << page.page().Caption() << "\"";
  const std::string text = BodyText(page);
  EXPECT_NE(text.find("此网站的安全证书有问题"), std::string::npos) << text;
  // Zero requests shows the load was refused before any request for the page reached the server,
  // not merely hidden behind the error page.
  EXPECT_EQ(secure.RequestCount("/"), 0);
}

TEST(WebPageCrashTest, AnEndedWebProcessShowsWhyAndRefreshBringsThePageBack) {
  LocalServer server;
  ASSERT_TRUE(server.ok());
  server.AddPage("/a", "text/html; charset=utf-8",
                 "<html><head><title>页面甲</title></head><body>a</body></html>");
  RecordedPage page;
  ASSERT_TRUE(LoadAndWait(page, server.Url("/a")));
  webkit_web_view_terminate_web_process(page.view());
  ASSERT_TRUE(ShowsErrorPageFor(page, server.Url("/a")));
  EXPECT_NE(BodyText(page).find("进程"), std::string::npos);

  page.page().RunCommand(kRefresh);
  ASSERT_TRUE(WaitUntil([&] { return page.page().Caption() == "页面甲"; }))
      << "caption \"" << page.page().Caption() << "\"";
  // Two requests: the first load plus the refresh, so the refresh fetched the page again instead
  // of only dropping the error page.
  EXPECT_EQ(server.RequestCount("/a"), 2);
}

TEST(WebPageSilenceTest, PermissionRequestsAreAnsweredWithoutTheUser) {
  LocalServer server;
  ASSERT_TRUE(server.ok());
  server.AddPage("/ask", "text/html", R"html(<html><head><title>asking</title></head><body>
<script>
Notification.requestPermission().then(permission => {
  document.title = 'permission=' + permission;
});
</script></body></html>)html");
  RecordedPage page;
  ASSERT_TRUE(LoadAndWait(page, server.Url("/ask")));
  // The title changes only after the permission promise settles, so reaching the prefix means the
  // request was answered without anyone clicking; the answer itself must then be denied.
  ASSERT_TRUE(WaitUntil([&] { return page.page().Caption().starts_with("permission="); }))
      << "caption \"" << page.page().Caption() << "\": a question is still waiting";
  EXPECT_EQ(page.page().Caption(), "permission=denied");
}

}  // namespace
}  // namespace tavern::testing
