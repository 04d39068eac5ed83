#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tavern {

// The registrable domain of a host name ("example.org" for
// "www.example.org"); empty when it has none (a public suffix, "localhost").
using RegistrableDomainOf = std::function<std::string(std::string_view host)>;

// The site of `address`: the pages that may share an engine process. It is
// the scheme and the host's registrable domain, lowercase, as
// "https://example.org"; an IP address, or a host with no registrable
// domain, stands for itself ("http://127.0.0.2", "http://[::1]"). Ports,
// user names, paths and a trailing dot of the host do not count. An address
// with no host (about:blank, data:, most file: addresses, text that is not
// an absolute address) has no site: "".
std::string SiteKey(std::string_view address, const RegistrableDomainOf& registrable_domain);

}  // namespace tavern
