// What the program keeps of the member's is the member's alone, whatever
// the umask it is started with: the website data and its cookie store, and
// a download while its bytes are written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "gtk/page/processes/website_data.h"
#include "gtk/program_fixture.h"

namespace tavern::testing {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
  struct stat status = {};
  if (stat(path.c_str(), &status) != 0) return 07777;
  return status.st_mode & 07777;
}

// Whether another user may read the file at `path`, which lies below
// `root`: the file is readable by others and each folder on the way open.
bool OthersMayRead(const fs::path& path, const fs::path& root) {
  if ((ModeOf(path) & S_IROTH) == 0) return false;
  for (fs::path folder = path.parent_path(); folder != root; folder = folder.parent_path()) {
    if ((ModeOf(folder) & S_IXOTH) == 0) return false;
  }
  return true;
}

class PrivateFilesTest : public ProgramOnGtk {
 protected:
  PrivateFilesTest() : old_umask_(umask(0)) {
    downloads_ = fs::path(run_directory()) / "downloads";
    std::ofstream(fs::path(g_get_user_config_dir()) / "user-dirs.dirs")
        << "XDG_DOWNLOAD_DIR=\"" << downloads_.string() << "\"\n";
    g_reload_user_special_dirs_cache();
  }
  ~PrivateFilesTest() override { umask(old_umask_); }

  mode_t old_umask_;
  fs::path downloads_;
};

TEST_F(PrivateFilesTest, TheWebsiteDataAndTheCookieStoreAreTheMembersAlone) {
  // Left open by an earlier run.
  const fs::path data = fs::path(g_get_user_data_dir()) / gtk::kWebsiteDataFolder;
  fs::create_directories(data);
  fs::permissions(data, fs::perms::all);
  std::ofstream(gtk::CookieStorePath());
  fs::permissions(gtk::CookieStorePath(), fs::perms::all);

  server_.AddHandler("/home", [](SoupServerMessage* message) {
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_message_headers_append(soup_server_message_get_response_headers(message), "Set-Cookie",
                                "login=secret; Max-Age=3600");
    const std::string body = Page("home", "<p>home</p>");
    soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, body.data(),
                                     body.size());
  });
  WriteHomePage(server_.Url("/home"));
  ASSERT_TRUE(Start());
  EXPECT_EQ(RunScript(1, "document.cookie"), "login=secret");

  EXPECT_EQ(ModeOf(data), 0700u);
  EXPECT_EQ(ModeOf(fs::path(g_get_user_cache_dir()) / gtk::kWebsiteDataFolder), 0700u);
  EXPECT_EQ(ModeOf(gtk::CookieStorePath()), 0600u);
  for (const auto& entry : fs::recursive_directory_iterator(data)) {
    if (entry.is_regular_file()) {
      EXPECT_FALSE(OthersMayRead(entry.path(), data)) << entry.path();
    }
  }
}

TEST_F(PrivateFilesTest, ADownloadIsNotReadableByOthersWhileItIsWritten) {
  server_.AddStalledPage("/big.bin", "application/octet-stream", std::string(4096, 'x'));
  server_.AddPage("/links", "text/html", Page("links", "<a id=big href=\"/big.bin\">big</a>"));
  WriteHomePage(server_.Url("/links"));
  ASSERT_TRUE(Start());
  PageOfTab(1).page()->Load(server_.Url("/big.bin"));

  // The bytes that came so far are on the disk.
  const auto written = [&] {
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(downloads_, ignored)) {
      if (entry.is_regular_file() && entry.file_size() > 0) return entry.path();
    }
    return fs::path();
  };
  ASSERT_TRUE(WaitFor([&] { return !written().empty(); }));
  EXPECT_FALSE(OthersMayRead(written(), downloads_)) << written();
}

}  // namespace
}  // namespace tavern::testing
