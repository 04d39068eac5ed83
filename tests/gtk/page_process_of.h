#pragma once

#include <webkit2/webkit2.h>

namespace tavern::testing {

// The engine process (its pid here) that runs the page of `view`, which the
// tests' probe module inside it names; 0 when it did not answer.
int PageProcessOf(WebKitWebView* view);

}  // namespace tavern::testing
