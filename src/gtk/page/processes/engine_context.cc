#include "gtk/page/processes/engine_context.h"

#include <string>

#include "gtk/page/process_watch/page_memory_watch.h"
#include "gtk/page/processes/ordinary_priority.h"
#include "gtk/page/processes/page_sandbox.h"
#include "gtk/page/processes/screen_reader_events.h"
#include "gtk/page/processes/spelling.h"
#include "gtk/page/processes/website_data.h"

namespace tavern::gtk {
namespace {

// The folder of what the engine loads into each page process: web-process
// beside the program file, where the build and the packages put it; empty
// when the program file cannot be told.
const std::string& ModuleFolder() {
  static const std::string folder = [] {
    gchar* program = g_file_read_link("/proc/self/exe", nullptr);
    if (program == nullptr) return std::string();
    gchar* beside = g_path_get_dirname(program);
    gchar* modules = g_build_filename(beside, "web-process", nullptr);
    std::string result = modules;
    g_free(modules);
    g_free(beside);
    g_free(program);
    return result;
  }();
  return folder;
}

void OnInitializeWebExtensions(WebKitWebContext* context, gpointer /*data*/) {
  if (!ModuleFolder().empty()) {
    webkit_web_context_set_web_extensions_directory(context, ModuleFolder().c_str());
  }
}

}  // namespace

WebKitWebContext* EngineContext() {
  static WebKitWebContext* const context = [] {
    KeepThreadsAtOrdinaryPriority();
    ListenForPageEvents();
    WebKitWebsiteDataManager* data = NewWebsiteDataManager();
    // The engine keeps the processes of closed pages for minutes under its
    // browser cache model, and reads the model, which is one for the whole
    // program, when a context is made: the model is chosen first.
    webkit_web_context_set_cache_model(webkit_web_context_get_default(),
                                       WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
    // A page that goes to another site moves to a process of that site.
    auto* made = WEBKIT_WEB_CONTEXT(
        g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data,
                     "process-swap-on-cross-site-navigation-enabled", TRUE, nullptr));
    g_object_unref(data);
    CheckSpelling(made);
    SealPageProcesses(made, ModuleFolder().empty() ? nullptr : ModuleFolder().c_str());
    g_signal_connect(made, "initialize-web-extensions", G_CALLBACK(OnInitializeWebExtensions),
                     nullptr);
    PageMemoryWatch::Start();
    return made;
  }();
  return context;
}

}  // namespace tavern::gtk
