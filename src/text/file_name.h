#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavern {

// The name a download is saved under when it suggests none usable.
inline constexpr std::string_view kDefaultDownloadName = "下载";

// `suggested` (a name from a server or a link) as the name of a file in one
// folder: well-formed UTF-8, path separators and control characters as "_",
// no dots or spaces at the start, no spaces at the end, at most 200 bytes
// with its extension kept; kDefaultDownloadName when nothing is left.
std::string SafeFileName(std::string_view suggested);

// `name` when `taken` says it is free, else the first free one of
// "stem (1).ext", "stem (2).ext"...; nullopt when none up to 9999 is.
std::optional<std::string> FreeFileName(const std::string& name,
                                        const std::function<bool(const std::string&)>& taken);

}  // namespace tavern
