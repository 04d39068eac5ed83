#pragma once

#include <functional>

namespace tavern::gtk {

// Calls `heard` once, at the first key press or mouse button press that any
// widget of this program receives after the call; a later call replaces an
// earlier one not yet heard.
void HearFirstMemberInput(std::function<void()> heard);

}  // namespace tavern::gtk
