#pragma once

#include <cstdint>
#include <optional>

namespace tavern::gtk {

// Counts the dialogs of one page that follow one another closely: a dialog
// asked within kWithinMicroseconds of the answer to the one before it
// continues the run, any other starts a new one. From the kOfferFrom-th
// dialog of a run on, the member is offered to stop the page's dialogs.
class DialogRepeats {
 public:
  static constexpr std::int64_t kWithinMicroseconds = 10'000'000;
  static constexpr int kOfferFrom = 3;

  // A dialog is asked at `now_us` (monotonic): whether it offers the stop.
  bool Asked(std::int64_t now_us);
  // The dialog on screen was answered at `now_us`.
  void Answered(std::int64_t now_us) { last_answered_us_ = now_us; }
  // The page has a new document: its run starts again.
  void Reset();

 private:
  int run_ = 0;
  std::optional<std::int64_t> last_answered_us_;
};

}  // namespace tavern::gtk
