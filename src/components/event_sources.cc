/*
 * Keeps nested event sources as a stack: each Scope pushes its source when made and pops it when
 * destroyed, so scopes must end in reverse order; the queries read the top or scan every level.
 */
#include "components/event_sources.h"

#include <algorithm>

namespace tavern {

EventSources::Scope::Scope(EventSources& sources, EventSource source) : sources_(sources) {
  sources_.stack_.push_back(source);
}

EventSources::Scope::~Scope() { sources_.stack_.pop_back(); }

EventSource EventSources::Current() const {
  // Outside any event the value-initialized source is given.
  if (stack_.empty()) return EventSource{};
  return stack_.back();
}

bool EventSources::IsHandling(ComponentRef ref) const {
  return std::any_of(stack_.begin(), stack_.end(),
                     [&](const EventSource& source) { return source.ref == ref; });
}

bool EventSources::IsHandlingWindow(int32_t window_id) const {
  return std::any_of(stack_.begin(), stack_.end(),
                     [&](const EventSource& source) { return source.ref.window_id == window_id; });
}

}  // namespace tavern
