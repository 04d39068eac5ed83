#pragma once

#include <webkit2/webkit-web-extension.h>

// Has every page of the process answer the program's "ping" message. The
// answer comes from the thread that runs the page's scripts, so a page whose
// script never ends leaves it unanswered: that is how the program finds a
// hang while nobody touches the page. The answer, (tsx), names the process
// by a number of its own, its pid namespace and its pid there.
void AnswerPings(WebKitWebExtension* extension);
