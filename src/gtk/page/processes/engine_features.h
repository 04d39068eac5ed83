#pragma once

#include <webkit2/webkit2.h>

#include <string_view>

namespace tavern::gtk {

// Turns the engine's feature named `name` on or off in `settings`; nothing
// where the engine has no feature of that name.
void SetEngineFeature(WebKitSettings* settings, std::string_view name, bool enabled);

}  // namespace tavern::gtk
