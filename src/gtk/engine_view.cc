#include "gtk/engine_view.h"

namespace tavern::gtk {
namespace {

WebKitWebView* view_made_ahead = nullptr;

WebKitWebView* MakeView() {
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

}  // namespace

WebKitWebView* NewEngineView() {
  if (view_made_ahead == nullptr) return MakeView();
  WebKitWebView* view = view_made_ahead;
  view_made_ahead = nullptr;
  return view;
}

void MakeEngineViewAhead() {
  if (view_made_ahead != nullptr) return;
  view_made_ahead = MakeView();
  // A view starts its web process at its first load or message, not when it
  // is made: a message that nothing answers starts it now, and the first
  // load takes it. (An empty script would too, but it also starts the
  // script engine in this process: 3 MiB more.)
  webkit_web_view_send_message_to_page(view_made_ahead, webkit_user_message_new("start", nullptr),
                                       nullptr, nullptr, nullptr);
}

void DropEngineViewAhead() {
  if (view_made_ahead == nullptr) return;
  gtk_widget_destroy(GTK_WIDGET(view_made_ahead));
  g_object_unref(view_made_ahead);
  view_made_ahead = nullptr;
}

}  // namespace tavern::gtk
