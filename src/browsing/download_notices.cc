/*
 * Turns each download event into one line of text and shows it as the status bar's notice.
 * DownloadFailureReason picks the reason for a failure kind, and the failed text embeds it. The
 * four event handlers build their text through the helpers below and all end in Show. Show records
 * the text before it asks for a bar, so last_notice() follows the events even while no status bar
 * exists.
 */
#include "browsing/download_notices.h"

namespace tavern {

std::string DownloadFailureReason(DownloadFailure why, std::string_view folder) {
  switch (why) {
    case DownloadFailure::kNetwork:
      return "网络连接中断";
    case DownloadFailure::kDestination:
      return "无法写入下载文件夹";
    case DownloadFailure::kCancelled:
      return "已取消";
    case DownloadFailure::kCutShort:
      return "服务器中断了连接";
    case DownloadFailure::kCannotCreate:
      // This is the only case that uses `folder`; every other kind ignores it.
      return "无法在 " + std::string(folder) + " 中建立文件";
    case DownloadFailure::kCannotKeep:
      return "无法保存文件";
    case DownloadFailure::kOther:
      // kOther leaves the switch for the general reason below.
      break;
  }
  // Reached for kOther and for any enum value that no case lists.
  return "下载出错";
}

namespace {

std::string DownloadStartedText(std::string_view name) { return "正在下载：" + std::string(name); }

std::string DownloadProgressText(std::string_view name, int percent) {
  // The percent is printed as given, with no clamping: "a.zip" at 40 reads "a.zip" followed by
  // "40%" inside full-width parentheses.
  return "正在下载：" + std::string(name) + "（" + std::to_string(percent) + "%）";
}

std::string DownloadSavedText(std::string_view path) { return "下载完成：" + std::string(path); }

std::string DownloadFailedText(std::string_view name, DownloadFailure why,
                               std::string_view folder) {
  return "下载失败：" + std::string(name) + "（" + DownloadFailureReason(why, folder) + "）";
}

}  // namespace

void DownloadNotices::OnDownloadStarted(std::string_view name) { Show(DownloadStartedText(name)); }

void DownloadNotices::OnDownloadProgress(std::string_view name, int percent) {
  Show(DownloadProgressText(name, percent));
}

void DownloadNotices::OnDownloadSaved(std::string_view path) { Show(DownloadSavedText(path)); }

void DownloadNotices::OnDownloadFailed(std::string_view name, DownloadFailure why,
                                       std::string_view folder) {
  Show(DownloadFailedText(name, why, folder));
}

void DownloadNotices::Show(const std::string& text) {
  // Stored first, so a notice raised while no bar exists is still remembered. The callback is
  // asked on every call, so a bar that appears later gets the later notices but not this one
  // again.
  last_notice_ = text;
  if (StatusBar* bar = status_bar_()) bar->SetNotice(text);
}

}  // namespace tavern
