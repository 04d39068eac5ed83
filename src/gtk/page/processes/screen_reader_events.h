#pragma once

namespace tavern::gtk {

// Asks the accessibility registry, before any page process starts, for the
// events a screen reader needs to follow a page (focus, caret, typed text,
// a finished load, a control's state), in the program's name, for the
// program's life. A page process in the sandbox learns which events are
// listened for only when it starts: without this, a screen reader started
// after it hears nothing of its page. Does nothing where the toolkit's
// accessibility is off (NO_AT_BRIDGE) or no accessibility bus answers.
void ListenForPageEvents();

}  // namespace tavern::gtk
