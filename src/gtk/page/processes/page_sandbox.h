#pragma once

#include <webkit2/webkit2.h>

namespace tavern::gtk {

// Starts the check that the sandbox can start here, which SealPageProcesses
// waits for: called early, it runs while the program starts. Once a run.
void StartSandboxCheck();

// Confines every page process of `context` in the engine's sandbox, with
// `module_folder` (the program's page-process modules) readable in it; where
// the sandbox cannot start here, leaves it off and says so once on standard
// error. Call before the context starts its first page process.
void SealPageProcesses(WebKitWebContext* context, const char* module_folder);

}  // namespace tavern::gtk
