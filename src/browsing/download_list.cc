/*
 * Keeps a list of downloads, newest first, holding this run's downloads and those read back from
 * earlier runs. The list is written to its file when an entry is added or changes state, and shown
 * in the platform's download window on request. Download events go straight to DownloadNotices,
 * while reports update the entries. Each report is matched to its running entry by id, and the id
 * is cleared to 0 once the download ends. While the window shows and something runs, a timer
 * refreshes the rows and works out each speed from the bytes since the last sample.
 */
#include "browsing/download_list.h"

#include <algorithm>
#include <cstdio>

namespace tavern {
namespace {

std::string OneDecimal(double value, const char* unit) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, unit);
  return text;
}

int Percent(const KeptDownload& download) {
  // -1 means the size is unknown, so the row gets no bar. Bytes beyond the total cap at 100.
  // Example: 300 of 1200 bytes gives 30000 / 1200 = 25.
  if (download.total_bytes <= 0) return -1;
  return static_cast<int>(
      std::min<int64_t>(100, download.received_bytes * 100 / download.total_bytes));
}

std::string StateText(const KeptDownload& download, bool gone) {
  switch (download.state) {
    case KeptDownload::State::kRunning: {
      const int percent = Percent(download);
      // A running download without a known total shows its state alone, without a percentage.
      return percent < 0 ? "正在下载" : "正在下载（" + std::to_string(percent) + "%）";
    }
    case KeptDownload::State::kSaved:
      // `gone`, set by Show or StillThere, marks a saved file that has since been deleted.
      return gone ? "文件已删除" : "已完成";
    case KeptDownload::State::kCancelled:
      return "已取消";
    case KeptDownload::State::kFailed:
      return "失败：" + download.reason;
  }
  return {};
}

std::string DetailText(const KeptDownload& download, int64_t bytes_per_second) {
  switch (download.state) {
    case KeptDownload::State::kRunning: {
      std::string detail = DownloadSizeText(download.received_bytes);
      if (download.total_bytes > 0) detail += " / " + DownloadSizeText(download.total_bytes);
      // A negative speed is left out of the text.
      if (bytes_per_second >= 0) detail += "，" + DownloadSizeText(bytes_per_second) + "/秒";
      return detail;
    }
    case KeptDownload::State::kSaved:
      return DownloadSizeText(download.received_bytes);
    case KeptDownload::State::kCancelled:
    case KeptDownload::State::kFailed:
      break;
  }
  return {};
}

}  // namespace

std::string DownloadSizeText(int64_t bytes) {
  constexpr double kKilo = 1024;
  // Each unit starts at 1024 of the one before. Example: 1023 stays in bytes, and 1536 gives 1536
  // / 1024 = 1.5 KB.
  if (bytes < 1024) return std::to_string(bytes) + " 字节";
  if (bytes < 1024 * 1024) return OneDecimal(static_cast<double>(bytes) / kKilo, "KB");
  if (bytes < 1024 * 1024 * 1024) {
    return OneDecimal(static_cast<double>(bytes) / (kKilo * kKilo), "MB");
  }
  return OneDecimal(static_cast<double>(bytes) / (kKilo * kKilo * kKilo), "GB");
}

DownloadList::DownloadList(WindowPlatform& platform, DownloadNotices& notices)
    : platform_(platform), notices_(notices) {}

// The platform may be gone first (it then runs no timer): a timer that
// outlives the list finds it gone instead of being cancelled.
DownloadList::~DownloadList() { *alive_ = false; }

void DownloadList::Start(const std::string& folder) {
  // Without a state folder nothing is read or kept: file_ stays null, so KeepNow and Keep do
  // nothing.
  if (folder.empty()) return;
  file_ = std::make_unique<DownloadListFile>(folder);
  for (KeptDownload& kept : file_->Read()) {
    // A download still running when its run ended cannot go on, so it is read back as failed, with
    // the ended-with-the-program reason.
    if (kept.state == KeptDownload::State::kRunning) {
      kept.state = KeptDownload::State::kFailed;
      kept.reason = kEndedWithTheProgramReason;
    }
    Entry entry;
    // Keys are handed out in increasing order and never reused, so a row keeps its key across
    // updates.
    entry.key = next_key_++;
    entry.kept = std::move(kept);
    entries_.push_back(std::move(entry));
  }
}

void DownloadList::Keep() {
  if (file_) file_->Flush();
}

void DownloadList::Show(int32_t owner) {
  for (Entry& entry : entries_) {
    // Each Show checks on disk that the saved files still exist before the rows are built.
    if (entry.kept.state == KeptDownload::State::kSaved) entry.gone = !FileIsThere(entry.kept.path);
  }
  shown_ = true;
  platform_.ShowDownloadList(owner, Rows(), *this);
  StartRefreshes();
}

void DownloadList::OnNoticeClicked(int32_t owner, std::string_view notice) {
  // Only a click on the latest notice opens the list. An empty notice never matches.
  if (!notice.empty() && notice == notices_.last_notice()) Show(owner);
}

std::vector<DownloadRow> DownloadList::Rows() const {
  std::vector<DownloadRow> rows;
  rows.reserve(entries_.size());
  for (const Entry& entry : entries_) {
    const KeptDownload& kept = entry.kept;
    const bool running = kept.state == KeptDownload::State::kRunning;
    // Open and show-in-folder are offered only for a saved file that is still there.
    const bool openable = kept.state == KeptDownload::State::kSaved && !entry.gone;
    rows.push_back(DownloadRow{entry.key, kept.name, StateText(kept, entry.gone),
                               DetailText(kept, entry.bytes_per_second),
                               running ? Percent(kept) : -1, running, openable, openable});
  }
  return rows;
}

void DownloadList::OnDownloadStarted(std::string_view name) { notices_.OnDownloadStarted(name); }

void DownloadList::OnDownloadProgress(std::string_view name, int percent) {
  notices_.OnDownloadProgress(name, percent);
}

void DownloadList::OnDownloadSaved(std::string_view path) { notices_.OnDownloadSaved(path); }

void DownloadList::OnDownloadFailed(std::string_view name, DownloadFailure why,
                                    std::string_view folder) {
  notices_.OnDownloadFailed(name, why, folder);
}

void DownloadList::OnDownloadReport(const DownloadReport& report) {
  Entry* entry = FindRunning(report.id);
  // A report with no running entry for its id, id 0 included, starts a new entry at the front.
  const bool new_entry = entry == nullptr;
  if (new_entry) {
    Entry added;
    added.key = next_key_++;
    added.id = report.id;
    // The first speed sample is measured from the time of the entry's first report.
    added.sampled_ms = platform_.NowMilliseconds();
    entries_.insert(entries_.begin(), std::move(added));
    entry = &entries_.front();
  }
  KeptDownload& kept = entry->kept;
  const KeptDownload::State before = kept.state;
  kept.name = report.name;
  kept.received_bytes = report.received_bytes;
  kept.total_bytes = report.total_bytes;
  switch (report.stage) {
    case DownloadReport::Stage::kRunning:
      break;
    case DownloadReport::Stage::kSaved:
      kept.state = KeptDownload::State::kSaved;
      kept.path = report.path;
      break;
    case DownloadReport::Stage::kFailed:
      // A cancel is its own state and has no reason. Any other failure keeps a reason text built
      // from the failure and the folder.
      if (report.failure == DownloadFailure::kCancelled) {
        kept.state = KeptDownload::State::kCancelled;
      } else {
        kept.state = KeptDownload::State::kFailed;
        kept.reason = DownloadFailureReason(report.failure, report.folder);
      }
      break;
  }
  // Clearing the id keeps later reports and cancel clicks from reaching an entry that has ended.
  if (kept.state != KeptDownload::State::kRunning) entry->id = 0;
  // Bytes arriving show at the next refresh; a download's start and end at once.
  const bool changed = new_entry || kept.state != before;
  if (new_entry) {
    // The oldest that have ended make room.
    for (auto it = entries_.end();
         entries_.size() > kMostKeptDownloads && it != entries_.begin();) {
      --it;
      if (it->kept.state != KeptDownload::State::kRunning) it = entries_.erase(it);
    }
  }
  if (changed) Changed(/*keep=*/true);
}

void DownloadList::OnCancelClicked(int key) {
  Entry* entry = Find(key);
  // An ended entry has id 0, so cancelling it does nothing.
  if (entry != nullptr && entry->id != 0) platform_.CancelDownload(entry->id);
}

void DownloadList::OnOpenClicked(int key) {
  Entry* entry = Find(key);
  // StillThere rechecks the file on disk and updates the rows if it has been deleted since.
  if (entry != nullptr && StillThere(*entry)) platform_.OpenFile(entry->kept.path);
}

void DownloadList::OnShowInFolderClicked(int key) {
  Entry* entry = Find(key);
  if (entry != nullptr && StillThere(*entry)) platform_.ShowFileInFolder(entry->kept.path);
}

void DownloadList::OnListClosed() {
  shown_ = false;
  // Closing the list cancels the pending refresh. The next Show starts it again.
  if (refresh_timer_ != 0) platform_.CancelTimer(refresh_timer_);
  refresh_timer_ = 0;
}

DownloadList::Entry* DownloadList::Find(int key) {
  const auto found = std::find_if(entries_.begin(), entries_.end(),
                                  [key](const Entry& e) { return e.key == key; });
  return found != entries_.end() ? &*found : nullptr;
}

DownloadList::Entry* DownloadList::FindRunning(DownloadId id) {
  const auto found = std::find_if(entries_.begin(), entries_.end(), [id](const Entry& e) {
    return e.id == id && e.kept.state == KeptDownload::State::kRunning;
  });
  // Id 0 never matches, because every ended entry carries it.
  return id != 0 && found != entries_.end() ? &*found : nullptr;
}

void DownloadList::Changed(bool keep) {
  // Writing the file does not depend on whether the list is shown.
  if (keep) KeepNow();
  if (!shown_) return;
  platform_.UpdateDownloadList(Rows());
  StartRefreshes();
}

void DownloadList::StartRefreshes() {
  const bool running = std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) {
    return e.kept.state == KeptDownload::State::kRunning;
  });
  // At most one timer is pending at a time. None runs while the list is hidden or nothing is
  // running.
  if (!shown_ || !running || refresh_timer_ != 0) return;
  // The callback holds its own handle to the alive flag, which the destructor sets to false. After
  // the list is destroyed, the callback returns without touching `this`.
  refresh_timer_ = platform_.StartTimer(kRefreshMilliseconds, [this, alive = alive_] {
    if (!*alive) return;
    // The timer field is cleared before Refresh so that Changed, through StartRefreshes, can set
    // the next timer. Refreshes therefore repeat every kRefreshMilliseconds while a download runs.
    refresh_timer_ = 0;
    Refresh();
  });
}

void DownloadList::Refresh() {
  const int64_t now = platform_.NowMilliseconds();
  for (Entry& entry : entries_) {
    // A refresh in the same millisecond as the last sample, or earlier, is skipped, which also
    // avoids dividing by zero.
    if (entry.kept.state != KeptDownload::State::kRunning || now <= entry.sampled_ms) continue;
    // Example: 500000 new bytes over 250 ms gives 500000 × 1000 / 250 = 2000000 bytes a second.
    // Fewer bytes than at the last sample give 0, never a negative speed.
    entry.bytes_per_second = std::max<int64_t>(
        0, (entry.kept.received_bytes - entry.sampled_bytes) * 1000 / (now - entry.sampled_ms));
    entry.sampled_bytes = entry.kept.received_bytes;
    entry.sampled_ms = now;
  }
  Changed(/*keep=*/false);
}

void DownloadList::KeepNow() {
  if (!file_) return;
  std::vector<KeptDownload> kept;
  kept.reserve(entries_.size());
  // The whole list, running and ended entries alike, is rewritten each time.
  for (const Entry& entry : entries_) kept.push_back(entry.kept);
  file_->Write(kept);
}

bool DownloadList::StillThere(Entry& entry) {
  if (entry.kept.state != KeptDownload::State::kSaved) return false;
  const bool gone = !FileIsThere(entry.kept.path);
  // Only a change of the gone flag updates the rows. The file is not rewritten, because `gone`
  // belongs to the entry, not to KeptDownload.
  if (gone != entry.gone) {
    entry.gone = gone;
    Changed(/*keep=*/false);
  }
  return !gone;
}

}  // namespace tavern
