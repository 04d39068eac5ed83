#pragma once

#include "gtk/page/page.h"

namespace tavern::gtk {

// Makes pages on the web engine (EnginePage).
PageFactory EnginePages();

// Makes pages as EnginePages does, the first of them on a view made now
// whose engine process starts at once, so that it is ready sooner. The view
// goes with the factory when no page took it.
PageFactory EnginePagesStartedAhead();

}  // namespace tavern::gtk
