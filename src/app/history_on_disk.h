#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "components/history.h"
#include "components/window_platform.h"
#include "storage/history_database.h"

namespace tavern {

// The file of the history in the member's data folder.
inline constexpr const char* kHistoryFileName = "tavern-browser/history.sqlite";

// The history kept in the member's data folder (HistoryDatabase).
class HistoryOnDisk : public History {
 public:
  // The history of `platform`'s data folder, its file read from now on;
  // nullptr when there is no data folder.
  static std::unique_ptr<HistoryOnDisk> Open(WindowPlatform& platform);
  explicit HistoryOnDisk(std::string path) : database_(std::move(path)) {}

  std::optional<std::vector<HistoryPage>> TakeKeptPages() override;
  void Keep(const HistoryPage& page) override;

 private:
  HistoryDatabase database_;
};

}  // namespace tavern
