/*
 * Lets a page's print() open the dialog unless one closed under ten seconds ago.
 */
#include "gtk/page/printing/script_print_gate.h"

namespace tavern::gtk {

bool ScriptPrintGate::MayOpen(std::int64_t now_us) const {
  return !last_closed_us_ || now_us - *last_closed_us_ >= kPauseMicroseconds;
}

}  // namespace tavern::gtk
