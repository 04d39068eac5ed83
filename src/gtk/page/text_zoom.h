#pragma once

namespace tavern::gtk {

// The engine's text zoom factor for text size `size` (clamped first); size 2
// is the engine's own 1.0.
double TextZoomForFontSize(int size);

}  // namespace tavern::gtk
