#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

namespace tavern {

// Writes a file's new contents on a thread of its own, so that the thread
// that hands them over never waits for the disk. Only the latest contents
// count: contents still waiting when newer ones come are never written.
class LatestContentWriter {
 public:
  // `write` writes the contents (on the writer's thread) and gives whether
  // it could.
  explicit LatestContentWriter(std::function<bool(std::string_view)> write);
  // Stops, as Stop() does.
  ~LatestContentWriter();
  LatestContentWriter(const LatestContentWriter&) = delete;
  LatestContentWriter& operator=(const LatestContentWriter&) = delete;

  // Hands `contents` over to be written. False once stopped, or when the
  // last write failed (these contents are written all the same).
  bool Hand(std::string contents);
  // Waits until everything handed over has been written or has failed.
  void Flush();
  // Drops the contents that wait, waits for a write under way, and ends the
  // thread; nothing is written afterwards.
  void Stop();

 private:
  void Run();

  std::function<bool(std::string_view)> write_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<std::string> waiting_;
  bool writing_ = false;
  bool last_failed_ = false;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace tavern
