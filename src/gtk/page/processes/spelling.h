#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace tavern::gtk {

// The languages whose spelling the pages' text fields are checked in:
// English (en_US), and the member's own language (from the locale, as
// ll_CC) where the system has a dictionary for it.
std::vector<std::string> SpellingLanguages();

// Turns the engine's spell checking on for `context`'s pages in
// SpellingLanguages(): misspelt words are underlined, and the right-click
// menu offers their suggestions first.
void CheckSpelling(WebKitWebContext* context);

}  // namespace tavern::gtk
