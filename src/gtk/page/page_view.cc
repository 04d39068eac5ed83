#include "gtk/page/page_view.h"

#include <string_view>

#include "gtk/page/engine_context.h"
#include "gtk/page/page_drawing.h"

namespace tavern::gtk {
namespace {

bool WithGl() {
  static const bool with_gl = CompositePagesWithGl(ReadGraphicsFacts());
  return with_gl;
}

// Pages drawn without compositing: the engine cannot draw a view transition
// there (the page stays blank from the first one on), so pages find none
// and change without one, as in browsers that have none.
void DrawWithoutGl(WebKitSettings* settings) {
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  static WebKitFeatureList* const features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    const std::string_view name = webkit_feature_get_identifier(feature);
    if (name == "ViewTransitions" || name == "CrossDocumentViewTransitions") {
      webkit_settings_set_feature_enabled(settings, feature, FALSE);
    }
  }
}

}  // namespace

WebKitWebView* NewPageView(WebKitWebView* related) {
  // Settings of its own, so that a text size stays with its page. Pages
  // that declare no character set are read as the program's GBK.
  WebKitSettings* settings = webkit_settings_new_with_settings(
      "zoom-text-only", TRUE, "javascript-can-open-windows-automatically", FALSE, "default-charset",
      "GBK", nullptr);
  if (!WithGl()) DrawWithoutGl(settings);
  // A related view takes its context from `related`.
  auto* view =
      WEBKIT_WEB_VIEW(related != nullptr ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings,
                                                        "related-view", related, nullptr)
                                         : g_object_new(WEBKIT_TYPE_WEB_VIEW, "settings", settings,
                                                        "web-context", EngineContext(), nullptr));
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
