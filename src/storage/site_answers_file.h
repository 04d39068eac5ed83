#pragma once

#include <map>
#include <string>

namespace tavern {

// The member's answers to sites' questions, by the site's origin key
// ("https://example.org:443"): true for allowed, false for refused.
using SiteAnswers = std::map<std::string, bool>;

// The answers kept in the file at `path`, one a line: "allow " or "deny "
// and the origin key. A missing or unreadable file, and any line that is
// not one of these, give no answer: the site is asked again.
SiteAnswers ReadSiteAnswers(const std::string& path);
// Keeps `answers` in the file at `path`, replaced atomically, readable and
// writable by its owner alone; its folder is made (0700) where missing.
// False when it cannot be written.
bool WriteSiteAnswers(const std::string& path, const SiteAnswers& answers);

}  // namespace tavern
