#include "gtk/page/processes/pages_behind.h"

#include "gtk/page/processes/engine_features.h"

namespace tavern::gtk {

void ThrottlePagesBehind(WebKitSettings* settings) {
  // The engine holds a hidden page's timers to one tick a second, stops
  // its animation frames and CSS animations and pauses its silent videos
  // by itself; it leaves this off: the hidden page's timer interval grows
  // the longer the page stays hidden, and is back to what the page asks
  // as soon as it shows.
  SetEngineFeature(settings, "HiddenPageDOMTimerThrottlingAutoIncreases", true);
}

}  // namespace tavern::gtk
