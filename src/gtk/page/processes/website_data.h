#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace tavern::gtk {

// The folder under the user's data and cache folders that holds the
// program's website data.
inline constexpr const char* kWebsiteDataFolder = "tavern-browser";

// A new keeper of the user's website data: under $XDG_DATA_HOME/tavern-browser
// (cookies kept in an SQLite store there, so that they outlive the run), the
// HTTP cache under $XDG_CACHE_HOME/tavern-browser; both folders are the
// user's alone (0700), and so is the cookie store (0600). The caller owns it.
WebKitWebsiteDataManager* NewWebsiteDataManager();

// The file that keeps the cookies.
std::string CookieStorePath();

}  // namespace tavern::gtk
