// The title a page's kept state holds, read without a view: a tab brought
// back asleep shows it. Bytes that are not this engine's state give none.
#include <gtest/gtest.h>

#include <string>

#include "gtk/local_server.h"
#include "gtk/page/kept_page.h"
#include "gtk/page/navigation/kept_history.h"
#include "gtk/web_page_fixture.h"

namespace tavern::testing {
namespace {

std::string Html(const std::string& title) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
         "</title></head><body>" + title + "</body></html>";
}

TEST(KeptTitle, IsTheCurrentEntrysEvenAfterGoingBack) {
  LocalServer server;
  ASSERT_TRUE(server.ok());
  server.AddPage("/wiki", "text/html", Html("公会 wiki"));
  server.AddPage("/forum", "text/html", Html("论坛"));
  RecordedPage page;
  ASSERT_TRUE(LoadAndWait(page, server.Url("/wiki")));
  ASSERT_TRUE(LoadAndWait(page, server.Url("/forum")));
  // The engine gives its entry the title after the load.
  EXPECT_TRUE(WaitUntil([&] { return gtk::KeptPageTitle(page.page().SessionState()) == "论坛"; }));

  page.ClearEvents();
  page.page().RunCommand(kGoBack);
  ASSERT_TRUE(WaitUntil([&] {
    const PageEvent* done = page.Last(kDocumentComplete);
    return done != nullptr && done->url == server.Url("/wiki");
  }));
  EXPECT_TRUE(
      WaitUntil([&] { return gtk::KeptPageTitle(page.page().SessionState()) == "公会 wiki"; }));
}

TEST(KeptTitle, IsNoneForWhatIsNotTheEnginesState) {
  LocalServer server;
  ASSERT_TRUE(server.ok());
  server.AddPage("/wiki", "text/html", Html("公会 wiki"));
  RecordedPage page;
  ASSERT_TRUE(LoadAndWait(page, server.Url("/wiki")));
  ASSERT_TRUE(WaitUntil(
      [&] { return gtk::SavedHistoryTitle(gtk::SavedHistory(page.view())) == "公会 wiki"; }));
  const std::string whole = gtk::SavedHistory(page.view());
  for (const std::string& bytes :
       {std::string(), std::string("not a state"), whole.substr(0, whole.size() / 2),
        std::string(whole.size(), '\xff'), std::string("\x01\x00", 2) + whole.substr(2)}) {
    EXPECT_EQ(gtk::SavedHistoryTitle(bytes), "") << bytes.size() << " bytes";
  }
}

}  // namespace
}  // namespace tavern::testing
