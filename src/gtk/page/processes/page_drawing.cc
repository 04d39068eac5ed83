#include "gtk/page/processes/page_drawing.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "gtk/page/processes/engine_features.h"

namespace tavern::gtk {

GraphicsFacts ReadGraphicsFacts() {
  GraphicsFacts facts;
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/dev/dri", error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().filename().string().rfind("renderD", 0) == 0) facts.render_node = true;
  }
  if (const char* forced = std::getenv("LIBGL_ALWAYS_SOFTWARE")) facts.always_software = forced;
  return facts;
}

bool CompositePagesWithGl(const GraphicsFacts& facts) {
  // The values the GL library itself reads as true.
  const std::string& forced = facts.always_software;
  const bool software = forced == "1" || forced == "true" || forced == "y" || forced == "yes";
  return facts.render_node && !software;
}

namespace {

bool CompositedHere() {
  static const bool with_gl = CompositePagesWithGl(ReadGraphicsFacts());
  return with_gl;
}

}  // namespace

void ChooseDrawing(WebKitSettings* settings) {
  if (CompositedHere()) return;
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // The engine cannot draw a view transition without compositing: the page
  // stays blank from the first one on. Pages find none and change without
  // one, as in browsers that have none.
  SetEngineFeature(settings, "ViewTransitions", false);
  SetEngineFeature(settings, "CrossDocumentViewTransitions", false);
}

void DrawVideoOverTheScreen(WebKitSettings* settings, bool video_has_screen) {
  if (CompositedHere()) return;
  // The engine changes over while the page runs; its page process keeps
  // what it loaded for OpenGL until it ends.
  webkit_settings_set_hardware_acceleration_policy(
      settings, video_has_screen ? WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS
                                 : WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace tavern::gtk
