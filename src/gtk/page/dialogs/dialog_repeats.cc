/*
 * Counts one page's closely spaced dialogs to decide when to offer to stop them.
 */
#include "gtk/page/dialogs/dialog_repeats.h"

namespace tavern::gtk {

bool DialogRepeats::Asked(std::int64_t now_us) {
  const bool follows =
      last_answered_us_.has_value() && now_us - *last_answered_us_ <= kWithinMicroseconds;
  // With no answer recorded yet, or after Reset, the run restarts at 1.
  run_ = follows ? run_ + 1 : 1;
  return run_ >= kOfferFrom;
}

void DialogRepeats::Reset() {
  run_ = 0;
  last_answered_us_.reset();
}

}  // namespace tavern::gtk
