#pragma once

#include <string>

namespace tavern {

// One download as the downloads window shows it; every text is the core's.
struct DownloadRow {
  // Tells the row from the others while the program runs.
  int key = 0;
  // The file's name.
  std::string name;
  // Where it stands: "已完成", "已取消", "失败：…", "正在下载".
  std::string state;
  // Its size, and while it runs what has arrived and how fast.
  std::string detail;
  // How much has arrived while it runs, 0-100; -1: no bar (ended, or of
  // unknown length).
  int percent = -1;
  bool can_cancel = false;
  bool can_open = false;
  bool can_show_in_folder = false;
  bool operator==(const DownloadRow&) const = default;
};

// What the member does in the downloads window; `key` names a row.
class DownloadListActions {
 public:
  virtual ~DownloadListActions() = default;

  // The row's 取消 was clicked.
  virtual void OnCancelClicked(int key) = 0;
  // The row's 打开 was clicked.
  virtual void OnOpenClicked(int key) = 0;
  // The row's 打开所在文件夹 was clicked.
  virtual void OnShowInFolderClicked(int key) = 0;
  // The window has closed.
  virtual void OnListClosed() = 0;
};

}  // namespace tavern
