// Loaded by the engine into each page process: when a page of the process
// closes, the pages left in it should not go on holding what it used. The
// engine frees a closed page's objects but hands nothing back to the
// system while other pages keep the process: the script heap waits for a
// collection that idle pages never cause, and the C heap's arenas, where
// drawing left most of it, keep freed memory until trimmed.
#include <JavaScriptCore/JavaScript.h>
#include <malloc.h>
#include <webkit2/webkit-web-extension.h>

#include "web_process/answer_ping.h"

namespace {

// After a close, the engine's own tear-down (frames, layers) goes on for a
// moment; the trim comes again when that is done.
constexpr guint kFirstDelayMs = 200;
constexpr guint kSecondDelayMs = 2000;

GList* pages = nullptr;
guint pending = 0;

gboolean Trim(gpointer /*data*/) {
  malloc_trim(0);
  return G_SOURCE_REMOVE;
}

gboolean GiveBack(gpointer /*data*/) {
  pending = 0;
  // Every page of the process runs in one script engine: asking any page's
  // context collects the garbage of all, the closed pages' included.
  for (GList* item = pages; item != nullptr; item = item->next) {
    // The one call from a page to its script context that 4.1 keeps.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    WebKitFrame* frame = webkit_web_page_get_main_frame(WEBKIT_WEB_PAGE(item->data));
    JSGlobalContextRef context = webkit_frame_get_javascript_global_context(frame);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (context == nullptr) continue;
    JSGarbageCollect(context);
    break;
  }
  malloc_trim(0);
  g_timeout_add(kSecondDelayMs, Trim, nullptr);
  return G_SOURCE_REMOVE;
}

void OnPageGone(gpointer /*data*/, GObject* page) {
  pages = g_list_remove(pages, page);
  // The last page's process ends anyway; several closes at once give back once.
  if (pages == nullptr || pending != 0) return;
  pending = g_timeout_add(kFirstDelayMs, GiveBack, nullptr);
}

void OnPageCreated(WebKitWebExtension* /*extension*/, WebKitWebPage* page, gpointer /*data*/) {
  pages = g_list_prepend(pages, page);
  g_object_weak_ref(G_OBJECT(page), OnPageGone, nullptr);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* loaded) {
  g_signal_connect(loaded, "page-created", G_CALLBACK(OnPageCreated), nullptr);
  AnswerPings(loaded);
}
