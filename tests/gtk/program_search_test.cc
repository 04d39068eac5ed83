// Words typed into the address box reach the community's search, served
// here on 127.0.0.1, with the words intact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gtk/program_fixture.h"
#include "storage/ini_file.h"

namespace tavern::testing {
namespace {

class SearchOnGtk : public ProgramOnGtk {
 protected:
  void SetUp() override {
    server_.AddPage("/home", "text/html", Page("home", "home"));
    // Runs once per search request. soup_form_decode undoes the percent-encoding of the query, so
    // searched_ holds the "q" value exactly as the program sent it, in the order the requests
    // arrived.
    server_.AddHandler("/search", [this](SoupServerMessage* message) {
      GHashTable* query = soup_form_decode(g_uri_get_query(soup_server_message_get_uri(message)));
      searched_.emplace_back(static_cast<const char*>(g_hash_table_lookup(query, "q")));
      g_hash_table_unref(query);
      const std::string body = Page("results", "results");
      soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
      soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, body.data(),
                                       body.size());
    });
    WriteHomePage(server_.Url("/home"));
    // Written before Start(). The program's search address carries %s where the typed words go.
    ASSERT_TRUE(WriteIniString(run_directory() + "/config.ini", "搜索", "url",
                               server_.Url("/search?q=%s")));
    ASSERT_TRUE(Start());
  }

  std::vector<std::string> searched_;
};

TEST_F(SearchOnGtk, ReachesTheSearchPageWithTheWordsIntact) {
  OpenTyped("guild wars");
  ASSERT_TRUE(WaitFor([&] { return searched_.size() == 1; }));
  // Chinese words with a space between them test that non-ASCII text and the space both survive
  // encoding.
  OpenTyped("公会 活动");
  ASSERT_TRUE(WaitFor([&] { return searched_.size() == 2; }));
  EXPECT_EQ(searched_, (std::vector<std::string>{"guild wars", "公会 活动"}));
  // The home page's tab plus one new tab per search: 1 + 2 = 3.
  EXPECT_EQ(boxes().size(), 3);
}

}  // namespace
}  // namespace tavern::testing
