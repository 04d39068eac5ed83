#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "components/download_events.h"
#include "components/status_bar.h"

namespace tavern {

// Why a download failed, as the member is told: "网络连接中断".
std::string DownloadFailureReason(DownloadFailure why, std::string_view folder);

// Tells the user about the run's downloads in the notice of a status bar:
// the main window's while it exists; while there is none, nobody.
class DownloadNotices : public DownloadEvents {
 public:
  explicit DownloadNotices(std::function<StatusBar*()> status_bar)
      : status_bar_(std::move(status_bar)) {}

  void OnDownloadStarted(std::string_view name) override;
  void OnDownloadProgress(std::string_view name, int percent) override;
  void OnDownloadSaved(std::string_view path) override;
  void OnDownloadFailed(std::string_view name, DownloadFailure why,
                        std::string_view folder) override;

  // The notice these events showed last; empty before the first.
  const std::string& last_notice() const { return last_notice_; }

 private:
  void Show(const std::string& text);

  std::function<StatusBar*()> status_bar_;
  std::string last_notice_;
};

}  // namespace tavern
