// A file chosen for a page's file field goes with the form, and the page's
// own script can read it: the member's choice reaches the page's process,
// sandboxed as it is, and nothing more.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

namespace fs = std::filesystem;

// Answers the page's file chooser with the file at `path`, as the member would.
gboolean ChooseFile(WebKitWebView* /*view*/, WebKitFileChooserRequest* request, gpointer path) {
  const char* files[] = {static_cast<const char*>(path), nullptr};
  webkit_file_chooser_request_select_files(request, files);
  return TRUE;
}

class UploadTest : public ProgramOnGtk {
 protected:
  void SetUp() override {
    chosen_ = fs::path(run_directory()) / "avatar.txt";
    std::ofstream(chosen_) << "chosen by the member";
    server_.AddPage(
        "/form", "text/html",
        Page("form",
             "<form id=form method=post enctype=multipart/form-data action=/upload>"
             "<input type=file id=file name=file></form><script>"
             "document.getElementById('file').onchange = e => e.target.files[0].text().then("
             "  t => document.title = 'read: ' + t, e => document.title = 'unread: ' + e);"
             "</script>"));
    server_.AddHandler("/upload", [this](SoupServerMessage* message) {
      SoupMessageBody* body = soup_server_message_get_request_body(message);
      GBytes* bytes = soup_message_body_flatten(body);
      gsize size = 0;
      const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
      uploaded_.assign(data != nullptr ? data : "", size);
      g_bytes_unref(bytes);
      const std::string page = Page("sent", "<p>sent</p>");
      soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
      soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, page.data(),
                                       page.size());
    });
    WriteHomePage(server_.Url("/form"));
    ASSERT_TRUE(Start());
  }

  fs::path chosen_;
  std::string uploaded_;
};

TEST_F(UploadTest, AChosenFileIsReadByThePageAndSentWithTheForm) {
  g_signal_connect(ViewOfTab(1), "run-file-chooser", G_CALLBACK(ChooseFile),
                   const_cast<char*>(chosen_.c_str()));
  RunScript(1, "document.getElementById('file').click()");
  EXPECT_TRUE(WaitFor([&] { return RunScript(1, "document.title").rfind("form", 0) != 0; }));
  EXPECT_EQ(RunScript(1, "document.title"), "read: chosen by the member");

  RunScript(1, "document.getElementById('form').submit()");
  EXPECT_TRUE(WaitFor([&] { return server_.RequestCount("/upload") == 1; }));
  EXPECT_NE(uploaded_.find("chosen by the member"), std::string::npos) << uploaded_;
  EXPECT_NE(uploaded_.find("filename=\"avatar.txt\""), std::string::npos) << uploaded_;
}

}  // namespace
}  // namespace tavern::testing
