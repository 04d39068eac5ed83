#include "gtk/page/processes/pages_behind.h"

#include <string_view>

namespace tavern::gtk {

void ThrottlePagesBehind(WebKitSettings* settings) {
  // The engine holds a hidden page's timers to one tick a second, stops
  // its animation frames and CSS animations and pauses its silent videos
  // by itself; it leaves this off: the hidden page's timer interval grows
  // the longer the page stays hidden, and is back to what the page asks
  // as soon as it shows.
  static WebKitFeatureList* const features = webkit_settings_get_all_features();
  for (gsize i = 0; i < webkit_feature_list_get_length(features); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features, i);
    if (std::string_view(webkit_feature_get_identifier(feature)) ==
        "HiddenPageDOMTimerThrottlingAutoIncreases") {
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
    }
  }
}

}  // namespace tavern::gtk
