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
    // The engine keeps the processes of closed pages for minutes under its
    // browser cache model, and reads the model, which is one for the whole
    // program, when a context is made: the model is chosen first.
    webkit_web_context_set_cache_model(webkit_web_context_get_default(),
                                       WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    // A page that goes to another site moves to a process of that site.
    auto* made = WEBKIT_WEB_CONTEXT(g_object_new(
        WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, "memory-pressure-settings", memory,
        "process-swap-on-cross-site-navigation-enabled", TRUE, nullptr));
    g_object_unref(data);
    webkit_memory_pressure_settings_free(memory);
    return made;
  }();
  return context;
}

}  // namespace tavern::gtk
