/*
 * Finds a feature by its identifier in the engine's whole feature list and turns it on or off in
 * the given settings.
 */
#include "gtk/page/processes/engine_features.h"

namespace tavern::gtk {

void SetEngineFeature(WebKitSettings* settings, std::string_view name, bool enabled) {
  // Fetched once for the run.
  static WebKitFeatureList* const features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (name == webkit_feature_get_identifier(feature)) {
      webkit_settings_set_feature_enabled(settings, feature, enabled ? TRUE : FALSE);
    }
  }
}

}  // namespace tavern::gtk
