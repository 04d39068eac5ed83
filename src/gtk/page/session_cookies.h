#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tavern::gtk {

// The engine's cookies that live only as long as the run (no expiry), which
// the engine keeps in memory alone, as text kept with the session
// (text/kept_cookies): a crashed run's logins come back with its pages.

// The session cookies as last read from the engine (or as put back); empty
// for none.
std::string SessionCookiesText();
// Reads the cookies again shortly after the engine says they changed, and
// calls `changed` when the session cookies among them differ from the last
// read. Once.
void HearSessionCookies(std::function<void()> changed);
// Gives the engine the cookies in `text` and calls `then` once all are in
// place (at once when `text` holds none; also when one cannot be added).
void PutBackSessionCookies(std::string_view text, std::function<void()> then);

}  // namespace tavern::gtk
