// The notices that tell the user about the run's downloads.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/case_name.h"
#include "core/program_fixture.h"

namespace tavern {
namespace {

// One event run against the program's DownloadEvents, and the status bar notice it must leave.
struct NoticeCase {
  std::string name;
  std::function<void(DownloadEvents&)> happens;
  std::string notice;
};

// Each failure kind gives its own reason in parentheses; only kCannotCreate puts the folder
// argument into the text, and the others leave "/d" out.
const NoticeCase kNoticeCases[] = {
    {"Started", [](DownloadEvents& e) { e.OnDownloadStarted("地图.zip"); }, "正在下载：地图.zip"},
    {"Progress", [](DownloadEvents& e) { e.OnDownloadProgress("地图.zip", 42); },
     "正在下载：地图.zip（42%）"},
    {"Saved", [](DownloadEvents& e) { e.OnDownloadSaved("/home/m/Downloads/地图 (1).zip"); },
     "下载完成：/home/m/Downloads/地图 (1).zip"},
    {"NetworkBroke",
     [](DownloadEvents& e) { e.OnDownloadFailed("a.zip", DownloadFailure::kNetwork, "/d"); },
     "下载失败：a.zip（网络连接中断）"},
    {"FolderNotWritable",
     [](DownloadEvents& e) { e.OnDownloadFailed("a.zip", DownloadFailure::kDestination, "/d"); },
     "下载失败：a.zip（无法写入下载文件夹）"},
    {"Cancelled",
     [](DownloadEvents& e) { e.OnDownloadFailed("a.zip", DownloadFailure::kCancelled, "/d"); },
     "下载失败：a.zip（已取消）"},
    {"CutShort",
     [](DownloadEvents& e) { e.OnDownloadFailed("a.zip", DownloadFailure::kCutShort, "/d"); },
     "下载失败：a.zip（服务器中断了连接）"},
    {"NoFileMade",
     [](DownloadEvents& e) {
       e.OnDownloadFailed("a.zip", DownloadFailure::kCannotCreate, "/home/m/下载");
     },
     "下载失败：a.zip（无法在 /home/m/下载 中建立文件）"},
    {"NotKept",
     [](DownloadEvents& e) { e.OnDownloadFailed("a.zip", DownloadFailure::kCannotKeep, "/d"); },
     "下载失败：a.zip（无法保存文件）"},
    {"OtherFailure",
     [](DownloadEvents& e) { e.OnDownloadFailed("a.zip", DownloadFailure::kOther, "/d"); },
     "下载失败：a.zip（下载出错）"},
};

class DownloadNoticeTest : public ProgramTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(DownloadNoticeTest, ShowsInTheMainWindowsStatusBarApartFromThePagesText) {
  Start();
  ASSERT_NE(platform_.download_events(), nullptr);
  const std::string page_text = StatusText();
  // The notice takes the status bar's notice place; StatusText, the page's own text, must stay as
  // it was.
  GetParam().happens(*platform_.download_events());
  EXPECT_EQ(platform_.StatusBarOf().Notice(), GetParam().notice);
  EXPECT_EQ(StatusText(), page_text);
}

INSTANTIATE_TEST_SUITE_P(Downloads, DownloadNoticeTest, ::testing::ValuesIn(kNoticeCases),
                         CaseName());

// Events still arrive after the main window is closed; the test asserts only that both calls
// return.
TEST_F(ProgramTest, DownloadsAreToldToNobodyOnceTheMainWindowIsGone) {
  Start();
  DownloadEvents* events = platform_.download_events();
  ASSERT_NE(events, nullptr);
  platform_.CloseByUser(main_window());
  ASSERT_FALSE(platform_.WindowExists(main_window()));
  // The pointer was taken before the close and is used after it.
  events->OnDownloadSaved("/d/a.zip");
  events->OnDownloadFailed("a.zip", DownloadFailure::kNetwork, "/d");
}

}  // namespace
}  // namespace tavern
