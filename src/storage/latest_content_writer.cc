/*
 * Keeps at most one pending contents in `waiting_`, shared with the writer thread under `mutex_`.
 * Hand fills that slot, replacing anything not yet taken, and starts the thread on first use. Run
 * empties the slot and writes with the mutex released. Flush waits on `changed_` until the slot is
 * empty and no write runs. Stop ends the loop and joins the thread.
 */
#include "storage/latest_content_writer.h"

#include <utility>

namespace tavern {

LatestContentWriter::LatestContentWriter(std::function<bool(std::string_view)> write)
    : write_(std::move(write)) {}

LatestContentWriter::~LatestContentWriter() { Stop(); }

bool LatestContentWriter::Hand(std::string contents) {
  std::lock_guard lock(mutex_);
  if (stopped_) return false;
  // The thread starts with the first contents: a run that keeps nothing has none.
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  waiting_ = std::move(contents);
  // A failed write is reported once, by the next Hand after it, and the flag is cleared.
  const bool failed = last_failed_;
  last_failed_ = false;
  changed_.notify_all();
  return !failed;
}

void LatestContentWriter::Flush() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return stopped_ || (!waiting_ && !writing_); });
}

void LatestContentWriter::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    waiting_.reset();
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
}

void LatestContentWriter::Run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [this] { return stopped_ || waiting_; });
    if (stopped_) return;
    std::string contents = std::move(*waiting_);
    waiting_.reset();
    writing_ = true;
    // The mutex is released during the write so that Hand never waits for the disk. `writing_`
    // stays true meanwhile, so Flush keeps waiting.
    lock.unlock();
    const bool wrote = write_(contents);
    lock.lock();
    writing_ = false;
    if (!wrote) last_failed_ = true;
    changed_.notify_all();
  }
}

}  // namespace tavern
