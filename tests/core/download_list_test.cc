// The downloads list: what it lists, which download is which, their states,
// what it keeps for the next start and what its buttons do.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browsing/download_list.h"
#include "core/case_name.h"
#include "core/program_fixture.h"
#include "storage/download_record.h"

namespace tavern {
namespace {

namespace fs = std::filesystem;

// Drives the platform's download events the way the platform would and reads the resulting rows
// back from the fake platform, where the list stays once it is opened.
class DownloadListTest : public ProgramTest {
 protected:
  // How download `id` stands, as the platform tells it.
  static DownloadReport Report(DownloadId id, const std::string& name, int64_t received,
                               int64_t total) {
    // Stage, path and failure are left at their defaults; Save and Fail set them, and every report
    // names the same folder.
    DownloadReport report;
    report.id = id;
    report.name = name;
    report.folder = "/home/m/下载";
    report.received_bytes = received;
    report.total_bytes = total;
    return report;
  }
  void Begin(DownloadId id, const std::string& name, int64_t total) {
    // The started notice goes first, then a report with nothing received; rows are keyed by the
    // report's id, so two downloads of one name stay two rows.
    events().OnDownloadStarted(name);
    events().OnDownloadReport(Report(id, name, 0, total));
  }
  void Arrive(DownloadId id, const std::string& name, int64_t received, int64_t total) {
    events().OnDownloadReport(Report(id, name, received, total));
  }
  void Save(DownloadId id, const std::string& name, const std::string& path, int64_t size) {
    // The saved notice carries the path and comes before the final report, whose received and
    // total bytes both equal size.
    events().OnDownloadSaved(path);
    DownloadReport report = Report(id, name, size, size);
    report.stage = DownloadReport::Stage::kSaved;
    report.path = path;
    events().OnDownloadReport(report);
  }
  void Fail(DownloadId id, const std::string& name, DownloadFailure why) {
    events().OnDownloadFailed(name, why, "/home/m/下载");
    // A failed report always says 10 of 100 bytes, whatever Arrive said before; the rows below
    // show no size detail for failures.
    DownloadReport report = Report(id, name, 10, 100);
    report.stage = DownloadReport::Stage::kFailed;
    report.failure = why;
    events().OnDownloadReport(report);
  }
  // Dereferenced without a check: every helper relies on the download events being there, as they
  // are after Start().
  DownloadEvents& events() { return *platform_.download_events(); }

  // Opens the list with its key, the focus in the page.
  const std::vector<DownloadRow>& OpenList() {
    // Ctrl+J is sent with the page holding focus; the reference returned is to the platform's own
    // list, which later events update in place.
    EXPECT_TRUE(platform_.PressKey(kPageTemplateName, WindowKey::kCtrlJ));
    EXPECT_TRUE(platform_.download_list.has_value());
    return *platform_.download_list;
  }
  const std::vector<DownloadRow>& Rows() { return *platform_.download_list; }
  // The rows as "name: state"; "name: state (detail)" where there is a detail.
  std::vector<std::string> Shown() {
    std::vector<std::string> shown;
    for (const DownloadRow& row : Rows()) {
      // The detail is added in parentheses only when it is not empty, so a cancelled row reads
      // just "name: state".
      shown.push_back(row.name + ": " + row.state +
                      (row.detail.empty() ? "" : " (" + row.detail + ")"));
    }
    return shown;
  }
  // BrokenListTest writes this file before Start(), and the next-start test checks its mode after
  // the exit.
  std::string list_path() const { return session_folder() + "/downloads.list"; }

  // A file in the test's own downloads folder.
  std::string MakeFile(const std::string& name) {
    // Every file holds the five bytes "bytes", which is why the saved sizes in these tests are 5.
    fs::create_directories(downloads_);
    const std::string path = downloads_ + "/" + name;
    std::ofstream(path) << "bytes";
    return path;
  }

  // Lies under the run directory, apart from the folder the reports name, so removing a file
  // touches only the test's own copy.
  std::string downloads_ = run_directory() + "/下载";
};

TEST_F(DownloadListTest, ListsDownloadsAtOnceAndOneThatEndedAtOnceEachAsItStands) {
  Start();
  const std::string map_one = MakeFile("地图.zip");
  Begin(1, "地图.zip", 2048);
  Begin(2, "地图.zip", 1000);
  Begin(3, "说明.txt", 0);
  Save(3, "说明.txt", MakeFile("说明.txt"), 5);
  OpenList();
  // Newest first: id 3, then 2, then 1. 1000 is under 1024 so it stays in bytes, while 2048 reads
  // as 2.0 KB.
  EXPECT_EQ(Shown(), (std::vector<std::string>{"说明.txt: 已完成 (5 字节)",
                                               "地图.zip: 正在下载（0%） (0 字节 / 1000 字节)",
                                               "地图.zip: 正在下载（0%） (0 字节 / 2.0 KB)"}));
  // Rows()[1] is id 2, still running: it can be cancelled but not opened; the saved row [0] can be
  // opened and shown in its folder but not cancelled.
  EXPECT_TRUE(Rows()[1].can_cancel && !Rows()[1].can_open);
  EXPECT_TRUE(!Rows()[0].can_cancel && Rows()[0].can_open && Rows()[0].can_show_in_folder);

  // Each running download's speed over the last refresh.
  Arrive(1, "地图.zip", 1024, 2048);
  // After one refresh the speed shown equals what arrived: 500 bytes for id 2 and 1024, shown as
  // 1.0 KB, for id 1.
  Arrive(2, "地图.zip", 500, 1000);
  platform_.AdvanceClock(DownloadList::kRefreshMilliseconds);
  EXPECT_EQ(Shown()[1], "地图.zip: 正在下载（50%） (500 字节 / 1000 字节，500 字节/秒)");
  EXPECT_EQ(Shown()[2], "地图.zip: 正在下载（50%） (1.0 KB / 2.0 KB，1.0 KB/秒)");
  // 1024 of 2048 gives 50, the same figure the state text shows.
  EXPECT_EQ(Rows()[2].percent, 50);
  // A second refresh with no new bytes drops the speed to 0 while the percent and sizes stay.
  platform_.AdvanceClock(DownloadList::kRefreshMilliseconds);
  EXPECT_EQ(Shown()[2], "地图.zip: 正在下载（50%） (1.0 KB / 2.0 KB，0 字节/秒)");

  // Two of one name end apart; the status bar says what it always said.
  Fail(2, "地图.zip", DownloadFailure::kNetwork);
  // The failure notice names the download only by name; the saved notice below gives the full path
  // instead.
  EXPECT_EQ(platform_.StatusBarOf().Notice(), "下载失败：地图.zip（网络连接中断）");
  Save(1, "地图.zip", map_one, 2048);
  EXPECT_EQ(platform_.StatusBarOf().Notice(), "下载完成：" + map_one);
  // Each row ends in its own state although both share a name, and the failed row has no detail.
  EXPECT_EQ(Shown(),
            (std::vector<std::string>{"说明.txt: 已完成 (5 字节)", "地图.zip: 失败：网络连接中断",
                                      "地图.zip: 已完成 (2.0 KB)"}));
}

TEST_F(DownloadListTest, CancelAsksThePlatformAndTheDownloadEndsCancelled) {
  Start();
  Begin(7, "大文件.bin", 1 << 20);
  OpenList();
  // The cancel click only asks the platform, by id; the row ends only when the platform reports
  // the cancellation.
  platform_.ClickDownloadRow(Rows()[0].key, "取消");
  EXPECT_EQ(platform_.cancelled_downloads, std::vector<DownloadId>{7});
  Fail(7, "大文件.bin", DownloadFailure::kCancelled);
  // A kCancelled failure reads as cancelled rather than as a failure, with no detail.
  EXPECT_EQ(Shown(), std::vector<std::string>{"大文件.bin: 已取消"});
  EXPECT_FALSE(Rows()[0].can_cancel || Rows()[0].can_open || Rows()[0].can_show_in_folder);
  // Once the download has ended, a cancel click makes no further platform call.
  platform_.ClickDownloadRow(Rows()[0].key, "取消");
  EXPECT_EQ(platform_.cancelled_downloads.size(), 1u) << "an ended download is not cancelled";
}

TEST_F(DownloadListTest, OpensTheFileOrItsFolderWhileTheFileIsThere) {
  Start();
  const std::string path = MakeFile("a.zip");
  Begin(1, "a.zip", 5);
  Save(1, "a.zip", path, 5);
  OpenList();
  // Both buttons hand the saved path to the platform.
  platform_.ClickDownloadRow(Rows()[0].key, "打开");
  platform_.ClickDownloadRow(Rows()[0].key, "打开所在文件夹");
  EXPECT_EQ(platform_.opened_files, std::vector<std::string>{path});
  EXPECT_EQ(platform_.files_shown_in_folder, std::vector<std::string>{path});
  // With the file removed, the open click makes no platform call and the row reads as deleted,
  // keeping its size.
  fs::remove(path);
  platform_.ClickDownloadRow(Rows()[0].key, "打开");
  EXPECT_EQ(platform_.opened_files.size(), 1u);
  EXPECT_EQ(Shown(), std::vector<std::string>{"a.zip: 文件已删除 (5 字节)"});
  EXPECT_FALSE(Rows()[0].can_open || Rows()[0].can_show_in_folder);
}

TEST_F(DownloadListTest, TheNextStartListsTheDownloadsOfThisOneAndShowsARemovedFileAsGone) {
  Start();
  const std::string kept = MakeFile("kept.zip");
  const std::string removed = MakeFile("removed.zip");
  Begin(1, "kept.zip", 5);
  Save(1, "kept.zip", kept, 5);
  Begin(2, "removed.zip", 5);
  Save(2, "removed.zip", removed, 5);
  // The third ends cancelled and the fourth is still running when the program exits.
  Begin(3, "cancelled.zip", 100);
  Fail(3, "cancelled.zip", DownloadFailure::kCancelled);
  Begin(4, "running.zip", 100);
  // Leaving by the menu item writes the list before the exit; its mode must then be owner read and
  // write only.
  EXPECT_EQ(ExitCodeOf([this] { Select("退出(&X)"); }), 0);
  struct stat status;
  ASSERT_EQ(stat(list_path().c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  // Removed only after the exit, so only the next start can find the file gone.
  fs::remove(removed);

  // A second platform and program share the first one's user state folder, so they read the list
  // written above.
  fake::FakePlatform next_platform(run_directory());
  next_platform.user_state_directory = platform_.user_state_directory;
  Program next(next_platform);
  next.Start();
  EXPECT_TRUE(next_platform.PressKey("", WindowKey::kCtrlJ));
  ASSERT_TRUE(next_platform.download_list.has_value());
  std::vector<std::string> shown;
  for (const DownloadRow& row : *next_platform.download_list) {
    shown.push_back(row.name + ": " + row.state);
  }
  // Still newest first; the download running at exit now reads as failed, and a saved file that is
  // gone reads as deleted.
  EXPECT_EQ(shown, (std::vector<std::string>{"running.zip: 失败：程序关闭时未下载完",
                                             "cancelled.zip: 已取消", "removed.zip: 文件已删除",
                                             "kept.zip: 已完成"}));
  // The kept file still exists, so its row can be opened.
  EXPECT_TRUE(next_platform.download_list->back().can_open);
}

// Bytes to put in the list file, and the permissions to give it, before the program starts.
struct BrokenListCase {
  std::string name;
  std::string bytes;
  fs::perms perms;
};

class BrokenListTest : public DownloadListTest,
                       public ::testing::WithParamInterface<BrokenListCase> {};

TEST_P(BrokenListTest, IsAnEmptyListAndTheNextDownloadReplacesIt) {
  fs::create_directories(session_folder());
  std::ofstream(list_path(), std::ios::binary) << GetParam().bytes;
  // Set after writing, so the file has these permissions when Start() reads it.
  fs::permissions(list_path(), GetParam().perms);
  Start();
  // Each such file reads as an empty list instead of stopping the start.
  EXPECT_TRUE(OpenList().empty());
  Begin(1, "a.zip", 5);
  Fail(1, "a.zip", DownloadFailure::kCutShort);
  // Keep writes the list now instead of at exit, so the file can be read back below.
  program_.state().Downloads->Keep();
  EXPECT_EQ(Shown(), std::vector<std::string>{"a.zip: 失败：服务器中断了连接"});
  std::ifstream in(list_path(), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The broken file has been replaced by one that decodes, holding only the new download.
  const auto read = DecodeDownloads(bytes);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->size(), 1u);
}

// Owner read and write, the mode the list is written with.
const fs::perms kPrivate = fs::perms::owner_read | fs::perms::owner_write;

// CutShort keeps the first 40 bytes of a one-record list; OpenToOthersWrites is well formed but
// writable by others and is refused all the same.
INSTANTIATE_TEST_SUITE_P(
    Files, BrokenListTest,
    ::testing::Values(BrokenListCase{"Garbage", "\x01\xff not a list", kPrivate},
                      BrokenListCase{"CutShort", EncodeDownloads({KeptDownload{}}).substr(0, 40),
                                     kPrivate},
                      BrokenListCase{"OpenToOthersWrites", EncodeDownloads({KeptDownload{}}),
                                     kPrivate | fs::perms::others_write}),
    CaseName());

TEST(DownloadRecordTest, ReadsBackWhatItWroteAndNothingElse) {
  KeptDownload saved{
      KeptDownload::State::kSaved, "地图 (1).zip", "/home/m/下载/地图 (1).zip", "", 2048, 2048};
  KeptDownload failed{KeptDownload::State::kFailed, "line\nbreak.txt", "", "网络连接中断", 10, 0};
  KeptDownload cancelled{KeptDownload::State::kCancelled, "", "", "", 0, 0};
  const std::vector<KeptDownload> list{saved, failed, cancelled};
  // A list with a multi-line name, empty fields and zero sizes reads back equal.
  const std::string bytes = EncodeDownloads(list);
  EXPECT_EQ(DecodeDownloads(bytes), list);

  std::string altered = bytes;
  // find gives the first "2048", in the saved record; changing that one digit, dropping the last
  // byte or adding one makes the whole read fail, not just part of it.
  altered[altered.find("2048")] = '3';
  EXPECT_EQ(DecodeDownloads(altered), std::nullopt);
  EXPECT_EQ(DecodeDownloads(bytes.substr(0, bytes.size() - 1)), std::nullopt);
  EXPECT_EQ(DecodeDownloads(bytes + "x"), std::nullopt);

  KeptDownload relative = saved;
  relative.path = "地图.zip";
  KeptDownload negative = failed;
  negative.received_bytes = -1;
  // Records with a relative path or a negative byte count are left out when writing, so only the
  // valid saved one comes back.
  EXPECT_EQ(DecodeDownloads(EncodeDownloads({relative, negative, saved})),
            std::vector<KeptDownload>{saved})
      << "what breaks the rules is not written";
  // 150 records come back as kMostKeptDownloads of them.
  EXPECT_EQ(DecodeDownloads(EncodeDownloads(std::vector<KeptDownload>(150, saved)))->size(),
            kMostKeptDownloads);
}

TEST(DownloadSizeTextTest, ReadsInTheLargestUnitBelowTheSize) {
  // Below 1024 the count stays in bytes; from 1024 it is divided down to one decimal: 1536 / 1024
  // = 1.5 KB, 5 << 20 = 5.0 MB.
  const std::pair<int64_t, std::string> cases[] = {
      {0, "0 字节"},    {1023, "1023 字节"}, {1024, "1.0 KB"},
      {1536, "1.5 KB"}, {5 << 20, "5.0 MB"}, {int64_t{3} << 30, "3.0 GB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(DownloadSizeText(bytes), text) << bytes;
}

TEST_F(DownloadListTest, AClickOnADownloadsNoticeOpensTheList) {
  Start();
  // Before any download there is no download notice, so the click opens nothing.
  platform_.ClickNotice();
  EXPECT_FALSE(platform_.download_list.has_value()) << "no download's notice yet";
  Begin(1, "a.zip", 5);
  platform_.ClickNotice();
  ASSERT_TRUE(platform_.download_list.has_value());
  // The list opened this way belongs to the main window, and closing it from the platform clears
  // shown().
  EXPECT_EQ(platform_.download_list_owner, main_window());
  platform_.CloseDownloadList();
  EXPECT_FALSE(program_.state().Downloads->shown());
}

}  // namespace
}  // namespace tavern
