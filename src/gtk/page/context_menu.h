#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace tavern::gtk {

// The label the program gives the engine's right-click item for `action`
// (the engine's own words are English); empty for an item left out, which
// makes no sense in this browser (fonts, the inspector, input methods).
// A spelling guess and the page's own items keep their labels.
std::string ContextMenuLabel(WebKitContextMenuAction action);

// Gives `view`'s right-click menus the program's words: each item the
// engine offers with its label from ContextMenuLabel, the others left out,
// no separator doubled or at an end. "Open in a new window" items open a
// new tab, as a page's new-window request does.
void SpeakChineseInContextMenus(WebKitWebView* view);

}  // namespace tavern::gtk
