#include "gtk/page/engine_context.h"

#include "gtk/page/website_data.h"

namespace tavern::gtk {
namespace {

// A page's process is ended when it holds this much; the engine checks
// once a second, so a page that allocates fast overshoots by what it takes
// in a second.
constexpr guint kPageMemoryLimitMib = 3072;
constexpr double kCheckSeconds = 1.0;

}  // namespace

WebKitWebContext* EngineContext() {
  static WebKitWebContext* const context = [] {
    WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
    webkit_memory_pressure_settings_set_memory_limit(memory, kPageMemoryLimitMib);
    webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
    webkit_memory_pressure_settings_set_poll_interval(memory, kCheckSeconds);
    WebKitWebsiteDataManager* data = NewWebsiteDataManager();
    auto* made =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                                        "memory-pressure-settings", memory, nullptr));
    g_object_unref(data);
    webkit_memory_pressure_settings_free(memory);
    return made;
  }();
  return context;
}

}  // namespace tavern::gtk
