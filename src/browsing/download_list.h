#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "browsing/download_notices.h"
#include "components/download_events.h"
#include "components/download_list_view.h"
#include "components/window_platform.h"
#include "storage/download_list_file.h"

namespace tavern {

// The size of a file as the member reads it: "512 字节", "1.5 KB", "2.0 MB".
std::string DownloadSizeText(int64_t bytes);
// Why a download of an earlier run failed that was running when it ended.
inline constexpr std::string_view kEndedWithTheProgramReason = "程序关闭时未下载完";

// The downloads list: every download of this run and of earlier ones,
// newest first, kept for later runs (at most kMostKeptDownloads), and the
// window that shows them. It hears the run's downloads on their way to the
// status bar's notices, which it passes on as they are.
class DownloadList : public DownloadEvents, public DownloadListActions {
 public:
  // How often the open window shows the running downloads afresh.
  static constexpr int kRefreshMilliseconds = 1000;

  DownloadList(WindowPlatform& platform, DownloadNotices& notices);
  ~DownloadList() override;
  DownloadList(const DownloadList&) = delete;
  DownloadList& operator=(const DownloadList&) = delete;

  // Takes the list kept in `folder` (a download that was running then
  // failed, kEndedWithTheProgramReason) and keeps it there from now on;
  // an empty `folder` keeps nothing.
  void Start(const std::string& folder);
  // Waits until the list is on disk as it stands (each start and end of a
  // download writes it): the end.
  void Keep();
  // Opens the downloads window over window `owner`, or brings it to the
  // front, with the saved files looked for again.
  void Show(int32_t owner);
  // Handler of a click on the status bar's notice of window `owner`: shows
  // the list while the notice is a download's.
  void OnNoticeClicked(int32_t owner, std::string_view notice);
  // The rows the window shows.
  std::vector<DownloadRow> Rows() const;
  bool shown() const { return shown_; }

  // DownloadEvents.
  void OnDownloadStarted(std::string_view name) override;
  void OnDownloadProgress(std::string_view name, int percent) override;
  void OnDownloadSaved(std::string_view path) override;
  void OnDownloadFailed(std::string_view name, DownloadFailure why,
                        std::string_view folder) override;
  void OnDownloadReport(const DownloadReport& report) override;

  // DownloadListActions.
  void OnCancelClicked(int key) override;
  void OnOpenClicked(int key) override;
  void OnShowInFolderClicked(int key) override;
  void OnListClosed() override;

 private:
  struct Entry {
    int key = 0;
    // The platform's id while it runs in this run; 0 for earlier runs'.
    DownloadId id = 0;
    KeptDownload kept;
    // The bytes that had arrived when the speed was last measured, and when.
    int64_t sampled_bytes = 0;
    int64_t sampled_ms = 0;
    // -1 until measured.
    int64_t bytes_per_second = -1;
    // Saved, and the file is no longer there.
    bool gone = false;
  };

  Entry* Find(int key);
  Entry* FindRunning(DownloadId id);
  // The window shows the list as it stands, and the file keeps it.
  void Changed(bool keep);
  void StartRefreshes();
  void Refresh();
  void KeepNow();
  // Whether the saved file of `entry` is still there; marks it gone if not.
  bool StillThere(Entry& entry);

  WindowPlatform& platform_;
  DownloadNotices& notices_;
  std::unique_ptr<DownloadListFile> file_;
  // Newest first.
  std::vector<Entry> entries_;
  int next_key_ = 1;
  bool shown_ = false;
  int refresh_timer_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tavern
