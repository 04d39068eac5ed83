#pragma once

#include <string>

#include "components/component_ref.h"
#include "components/event_sources.h"
#include "components/window_events.h"

namespace tavern::gtk {

// What a component needs to raise its events: the window's handlers, the
// component's name in the definition (its template's for a copy) and its
// own identity as the event source.
struct ComponentContext {
  EventSources* sources = nullptr;
  WindowEvents* events = nullptr;
  std::string name;
  EventSource source;

  // Calls `raise` with the window's handlers while the component is the
  // current event source; gives what `raise` gives.
  template <class Handler>
  auto Raise(Handler&& raise) const {
    EventSources::Scope scope(*sources, source);
    return raise(*events);
  }
};

}  // namespace tavern::gtk
