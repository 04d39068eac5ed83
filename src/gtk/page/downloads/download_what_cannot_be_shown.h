#pragma once

#include <webkit2/webkit2.h>

namespace tavern::gtk {

// Decides a response that a page's frame is about to show: one that is an
// attachment, or of a type the engine cannot show, becomes a download.
// False when the engine's own decision stands.
bool DownloadWhatCannotBeShown(WebKitResponsePolicyDecision* decision);

}  // namespace tavern::gtk
