#include "storage/latest_content_writer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavern {
namespace {

// A disk that records what is written to it, and that can hold a write
// under way until it is let go.
class HeldDisk {
 public:
  bool Write(std::string_view contents) {
    std::unique_lock lock(mutex_);
    started_.push_back(std::string(contents));
    changed_.notify_all();
    changed_.wait(lock, [this] { return !held_; });
    return !failing_;
  }
  void Hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
  }
  void LetGo() {
    std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  void Fail() {
    std::lock_guard lock(mutex_);
    failing_ = true;
  }
  // Waits until `count` writes have started.
  void WaitForWrites(std::size_t count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return started_.size() >= count; });
  }
  std::vector<std::string> written() {
    std::lock_guard lock(mutex_);
    return started_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> started_;
  bool held_ = false;
  bool failing_ = false;
};

class LatestContentWriterTest : public ::testing::Test {
 protected:
  HeldDisk disk_;
  LatestContentWriter writer_{[this](std::string_view contents) { return disk_.Write(contents); }};
};

TEST_F(LatestContentWriterTest, FlushWaitsUntilWhatWasHandedOverIsWritten) {
  disk_.Hold();
  ASSERT_TRUE(writer_.Hand("one"));
  disk_.WaitForWrites(1);
  disk_.LetGo();
  writer_.Flush();
  EXPECT_EQ(disk_.written(), std::vector<std::string>{"one"});
}

// A slow disk never makes the writer fall behind: only the latest contents
// are written after the write under way.
TEST_F(LatestContentWriterTest, ContentsOvertakenWhileWaitingAreNeverWritten) {
  disk_.Hold();
  ASSERT_TRUE(writer_.Hand("one"));
  disk_.WaitForWrites(1);
  for (const char* contents : {"two", "three", "four"}) ASSERT_TRUE(writer_.Hand(contents));
  disk_.LetGo();
  writer_.Flush();
  EXPECT_EQ(disk_.written(), (std::vector<std::string>{"one", "four"}));
}

// What Stop() leaves is final: a write under way ends first, what waits is
// dropped, and nothing is written after it returns.
TEST_F(LatestContentWriterTest, StopEndsTheWriteUnderWayAndDropsWhatWaits) {
  disk_.Hold();
  ASSERT_TRUE(writer_.Hand("one"));
  disk_.WaitForWrites(1);
  ASSERT_TRUE(writer_.Hand("two"));
  std::thread stopping([this] { writer_.Stop(); });
  // Returns once the stop is under way: "two" waits until then.
  writer_.Flush();
  disk_.LetGo();
  stopping.join();
  EXPECT_EQ(disk_.written(), std::vector<std::string>{"one"});
  EXPECT_FALSE(writer_.Hand("three"));
  writer_.Flush();
  EXPECT_EQ(disk_.written(), std::vector<std::string>{"one"});
}

TEST_F(LatestContentWriterTest, AFailedWriteIsToldAtTheNextHandingOver) {
  disk_.Fail();
  ASSERT_TRUE(writer_.Hand("one"));
  writer_.Flush();
  EXPECT_FALSE(writer_.Hand("two"));
  writer_.Flush();
  EXPECT_EQ(disk_.written(), (std::vector<std::string>{"one", "two"}));
  EXPECT_FALSE(writer_.Hand("three")) << "the write of two failed too";
}

}  // namespace
}  // namespace tavern
