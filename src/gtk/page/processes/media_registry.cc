/*
 * Gives the media registry its own folder under the user cache and remembers doing so, so launched
 * desktop programs can drop the setting.
 */
#include "gtk/page/processes/media_registry.h"

#include "gtk/page/processes/website_data.h"

namespace tavern::gtk {
namespace {

constexpr char kRegistry[] = "GST_REGISTRY";
bool registry_set_here = false;

}  // namespace

void KeepTheMediaRegistryApart() {
  // A registry the user named is left alone, and nothing is unset later.
  if (g_getenv(kRegistry) != nullptr) return;
  gchar* folder =
      g_build_filename(g_get_user_cache_dir(), kWebsiteDataFolder, "gstreamer-1.0", nullptr);
  if (g_mkdir_with_parents(folder, 0700) == 0) {
    gchar* registry = g_build_filename(folder, "registry.bin", nullptr);
    g_setenv(kRegistry, registry, TRUE);
    registry_set_here = true;
    g_free(registry);
  }
  g_free(folder);
}

void LeaveTheMediaRegistryOut(GAppLaunchContext* context) {
  if (registry_set_here) g_app_launch_context_unsetenv(context, kRegistry);
}

}  // namespace tavern::gtk
