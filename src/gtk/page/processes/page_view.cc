#include "gtk/page/processes/page_view.h"

#include "gtk/page/processes/engine_context.h"
#include "gtk/page/processes/page_drawing.h"
#include "gtk/page/processes/pages_behind.h"

namespace tavern::gtk {

WebKitWebView* NewPageView(WebKitWebView* related) {
  // Settings of its own, so that a text size stays with its page. Pages
  // that declare no character set are read as the program's GBK. Video
  // players' own full screen buttons and games need full screen.
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "zoom-text-only", TRUE, "javascript-can-open-windows-automatically", FALSE, "default-charset",
      "GBK", "enable-fullscreen", TRUE, nullptr);
  ChooseDrawing(settings);
  ThrottlePagesBehind(settings);
  // Media start by themselves only without sound: sound waits for the
  // member's click. It is the engine's default, named so that it stays.
  WebKitWebsitePolicies* policies = webkit_website_policies_new_with_policies(
      "autoplay", WEBKIT_AUTOPLAY_ALLOW_WITHOUT_SOUND, nullptr);
  // A related view takes its context from `related`.
  auto* view = WEBKIT_WEB_VIEW(
      related != nullptr
          ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, "website-policies", policies,
                         "related-view", related, nullptr)
          : g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings, "website-policies", policies,
                         "web-context", EngineContext(), nullptr));
  g_object_unref(policies);
  g_object_unref(settings);
  g_object_ref_sink(view);
  return view;
}

void DropPageView(WebKitWebView* view) {
  gtk_widget_destroy(GTK_WIDGET(view));
  g_object_unref(view);
}

void StartWebProcess(WebKitWebView* view) {
  // A message that nothing answers starts it. An empty script would too,
  // but it also starts the script engine in this process: 3 MiB more.
  webkit_web_view_send_message_to_page(view, webkit_user_message_new("start", nullptr), nullptr,
                                       nullptr, nullptr);
}

}  // namespace tavern::gtk
