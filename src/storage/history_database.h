#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tavern {

// One page of the history as its file keeps it.
struct HistoryRow {
  std::string address;
  std::string title;
  int64_t visits = 0;
  // Seconds since the epoch.
  int64_t last_visit = 0;
  friend bool operator==(const HistoryRow&, const HistoryRow&) = default;
};

// The pages visited, kept in an SQLite file that is read and written on a
// thread of the database's own, so that the thread handing rows over never
// waits for the disk. The file and its journal are private (0600); a file
// that cannot be read as the history is set aside as PATH.broken and the
// history starts anew.
class HistoryDatabase {
 public:
  // At the start, the pages least recently visited beyond this many leave
  // the file: the history stays quick to read and to search.
  static constexpr int kMostPages = 50'000;

  // Starts reading `path` on the database's thread, making its folder (0700)
  // where missing.
  explicit HistoryDatabase(std::string path);
  // Writes the rows still waiting, then ends the thread.
  ~HistoryDatabase();
  HistoryDatabase(const HistoryDatabase&) = delete;
  HistoryDatabase& operator=(const HistoryDatabase&) = delete;

  // The rows the file held at the start, once they are read: given once,
  // nullopt before and after.
  std::optional<std::vector<HistoryRow>> TakeRows();
  // Keeps `row` as the row of its address, replacing the one before.
  void Put(HistoryRow row);
  // Waits until the file is read and every row put is written (or failed).
  void Flush();

  const std::string& path() const { return path_; }

 private:
  void Run();

  std::string path_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::vector<HistoryRow>> read_rows_;
  bool read_ = false;
  std::vector<HistoryRow> waiting_;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace tavern
