/*
 * Pages are composited with GL only when /dev/dri has a render node and LIBGL_ALWAYS_SOFTWARE is
 * not set true.
 */
#include "gtk/page/page_drawing.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tavern::gtk {

GraphicsFacts ReadGraphicsFacts() {
  GraphicsFacts facts;
  std::error_code error;
  // Any directory error, a missing /dev/dri among them, ends the scan and leaves render_node
  // false.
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

}  // namespace tavern::gtk
