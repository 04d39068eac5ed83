#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace tavern::gtk {

// What decides how the engine draws pages on this machine.
struct GraphicsFacts {
  bool render_node = false;     // a GPU's render node in /dev/dri
  std::string always_software;  // LIBGL_ALWAYS_SOFTWARE as set, empty when not
};

// The facts of this machine and this run.
GraphicsFacts ReadGraphicsFacts();

// Whether pages are composited with OpenGL: only where a GPU draws it. Where
// the only OpenGL is the software one, the engine draws on the CPU instead,
// which takes a fraction of the memory and of the time.
bool CompositePagesWithGl(const GraphicsFacts& facts);

// Sets `settings` to draw pages the way this machine draws them best.
void ChooseDrawing(WebKitSettings* settings);

// A video element given the whole screen is drawn only where the engine
// composites: drawn on the CPU it stays black. While `video_has_screen`,
// `settings` composite with whatever OpenGL there is; after, they draw as
// ChooseDrawing chose.
void DrawVideoOverTheScreen(WebKitSettings* settings, bool video_has_screen);

}  // namespace tavern::gtk
