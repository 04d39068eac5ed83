#pragma once

#include <cstdint>
#include <optional>

namespace tavern::gtk {

// Decides whether a page's own print() may show the print dialog. A page
// that asks again and again gets one dialog, then none until the user has
// been left alone for a while after closing it.
class ScriptPrintGate {
 public:
  // How long after its print dialog closed a page's print() is dropped.
  static constexpr std::int64_t kPauseMicroseconds = 10'000'000;

  // Whether a print() at `now_us` (monotonic) may show the dialog.
  bool MayOpen(std::int64_t now_us) const;
  // The dialog a print() showed has closed at `now_us`.
  void Closed(std::int64_t now_us) { last_closed_us_ = now_us; }

 private:
  std::optional<std::int64_t> last_closed_us_;
};

}  // namespace tavern::gtk
