#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace tavern::gtk {

// The folder under the user's data and cache folders that holds the
// program's website data.
inline constexpr const char* kWebsiteDataFolder = "tavern-browser";

// The one engine context of the run, which every page's view uses: the
// user's website data under $XDG_DATA_HOME/tavern-browser (cookies kept in
// an SQLite store there, so that they outlive the run), the HTTP cache
// under $XDG_CACHE_HOME/tavern-browser. Made at the first call.
WebKitWebContext* WebsiteContext();

// The file that keeps the cookies.
std::string CookieStorePath();

}  // namespace tavern::gtk
