/*
 * Parses http and https addresses into a SiteOrigin with a lowercase host and a port defaulted
 * from the scheme. It recognizes keys by a round trip: OriginOfKey accepts text only when parsing
 * it and writing its Key() give the same text back.
 */
#include "text/site_origin.h"

#include <algorithm>

namespace tavern {
namespace {

std::string Lowercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return out;
}

// At most five digits, so the int cannot overflow before the range check: "080" gives 80, while
// "65536" and "" fail.
std::optional<int> PortNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 5) return std::nullopt;
  int port = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    port = port * 10 + (c - '0');
  }
  if (port > 65535) return std::nullopt;
  return port;
}

}  // namespace

std::string SiteOrigin::Key() const { return scheme + "://" + host + ":" + std::to_string(port); }

std::optional<SiteOrigin> OriginOf(std::string_view address) {
  const std::size_t colon = address.find("://");
  if (colon == std::string_view::npos) return std::nullopt;
  SiteOrigin origin;
  origin.scheme = Lowercase(address.substr(0, colon));
  if (origin.scheme == "http") {
    origin.port = 80;
  } else if (origin.scheme == "https") {
    origin.port = 443;
  } else {
    return std::nullopt;
  }
  std::string_view authority = address.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#\\"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  std::string_view host = authority;
  std::string_view port;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    const std::string_view rest = authority.substr(close + 1);
    // Only a port may follow ']': "[::1]x" fails, while "[::1]:" leaves the port empty and the
    // scheme's default stands.
    if (!rest.empty() && !rest.starts_with(':')) return std::nullopt;
    if (!rest.empty()) port = rest.substr(1);
  } else if (const std::size_t port_colon = authority.find(':');
             port_colon != std::string_view::npos) {
    // The first colon splits, so "a:1:2" yields the port "1:2", which PortNumber rejects.
    host = authority.substr(0, port_colon);
    port = authority.substr(port_colon + 1);
  }
  while (host.ends_with('.')) host.remove_suffix(1);
  if (host.empty() || host == "[]") return std::nullopt;
  if (!port.empty()) {
    const std::optional<int> number = PortNumber(port);
    if (!number) return std::nullopt;
    origin.port = *number;
  }
  origin.host = Lowercase(host);
  return origin;
}

std::optional<SiteOrigin> OriginOfKey(std::string_view key) {
  std::optional<SiteOrigin> origin = OriginOf(key);
  if (!origin || origin->Key() != key) return std::nullopt;
  return origin;
}

}  // namespace tavern
