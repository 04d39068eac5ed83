#include "gtk/page/engine_context.h"

#include "gtk/page/ordinary_priority.h"
#include "gtk/page/page_memory_watch.h"
#include "gtk/page/website_data.h"

namespace tavern::gtk {
namespace {

// The folder of what the engine loads into each page process: web-process
// beside the program file, where the build and the packages put it.
void OnInitializeWebExtensions(WebKitWebContext* context, gpointer /*data*/) {
  gchar* program = g_file_read_link("/proc/self/exe", nullptr);
  if (program == nullptr) return;
  gchar* folder = g_path_get_dirname(program);
  gchar* extensions = g_build_filename(folder, "web-process", nullptr);
  webkit_web_context_set_web_extensions_directory(context, extensions);
  g_free(extensions);
  g_free(folder);
  g_free(program);
}

}  // namespace

WebKitWebContext* EngineContext() {
  static WebKitWebContext* const context = [] {
    KeepThreadsAtOrdinaryPriority();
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
    g_signal_connect(made, "initialize-web-extensions", G_CALLBACK(OnInitializeWebExtensions),
                     nullptr);
    PageMemoryWatch::Start();
    return made;
  }();
  return context;
}

}  // namespace tavern::gtk
