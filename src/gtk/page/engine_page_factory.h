#pragma once

#include "gtk/page/page.h"

namespace tavern::gtk {

// Sets what every page process inherits from the program and starts the
// check of its sandbox; called once, before GTK starts and before any page
// process does.
void PreparePageProcesses();

// Makes pages on the web engine (EnginePage), pages of one site sharing an
// engine process (PageProcesses).
PageFactory EnginePages();

// Makes pages as EnginePages does, and a spare view now whose engine
// process starts at once, for the first page that needs a process of its
// own, so that it is ready sooner; another once a page took it and no page
// loads. The spare goes with the factory.
PageFactory EnginePagesStartedAhead();

}  // namespace tavern::gtk
