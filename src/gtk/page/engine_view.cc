#include "gtk/engine_view.h"

namespace tavern::gtk {

WebKitWebView* NewEngineView() {
  // Settings of its own, so that a text size stays with its page. Pages
  // that declare no character set are read as the program's GBK.
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "zoom-text-only", TRUE, "javascript-can-open-windows-automatically", FALSE, "default-charset",
      "GBK", nullptr);
  GtkWidget* view = webkit_web_view_new_with_settings(settings);
  g_object_unref(settings);
  g_object_ref_sink(view);
  return WEBKIT_WEB_VIEW(view);
}

void StartWebProcess(WebKitWebView* view) {
  // A message that nothing answers starts it. An empty script would too,
  // but it also starts the script engine in this process: 3 MiB more.
  webkit_web_view_send_message_to_page(view, webkit_user_message_new("start", nullptr), nullptr,
                                       nullptr, nullptr);
}

void DropEngineView(WebKitWebView* view) {
  gtk_widget_destroy(GTK_WIDGET(view));
  g_object_unref(view);
}

}  // namespace tavern::gtk
