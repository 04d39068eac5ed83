/*
 * Adapts HistoryDatabase to the History interface. Open puts the file under the platform's data
 * folder, TakeKeptPages turns the rows read into pages, and Keep puts each page back as a row.
 */
#include "app/history_on_disk.h"

namespace tavern {

std::unique_ptr<HistoryOnDisk> HistoryOnDisk::Open(WindowPlatform& platform) {
  const std::string data = platform.UserDataDirectory();
  if (data.empty()) return nullptr;
  return std::make_unique<HistoryOnDisk>(data + "/" + kHistoryFileName);
}

std::optional<std::vector<HistoryPage>> HistoryOnDisk::TakeKeptPages() {
  std::optional<std::vector<HistoryRow>> rows = database_.TakeRows();
  // When the database has no rows to give, nullopt is passed on as it is, not as an empty list.
  if (!rows) return std::nullopt;
  std::vector<HistoryPage> pages;
  pages.reserve(rows->size());
  for (HistoryRow& row : *rows) {
    pages.push_back(
        HistoryPage{std::move(row.address), std::move(row.title), row.visits, row.last_visit});
  }
  return pages;
}

void HistoryOnDisk::Keep(const HistoryPage& page) {
  database_.Put(HistoryRow{page.address, page.title, page.visits, page.last_visit});
}

}  // namespace tavern
