#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavern {

// The origin of a web address: the scheme, host and port its pages share
// what a site is given (an answer to a question, a permission).
struct SiteOrigin {
  std::string scheme;
  // Lowercase, without a trailing dot; an IPv6 address in its brackets.
  std::string host;
  int port = 0;

  // "scheme://host:port", the port always written: the origin's key.
  std::string Key() const;
  bool operator==(const SiteOrigin&) const = default;
};

// The origin of `address`, an http or https address with a host; its port
// is the scheme's own (80, 443) where the address names none. nullopt for
// other schemes, no host, or a port that is no number up to 65535.
std::optional<SiteOrigin> OriginOf(std::string_view address);
// The origin whose key (SiteOrigin::Key) is `key`; nullopt for any other text.
std::optional<SiteOrigin> OriginOfKey(std::string_view key);

}  // namespace tavern
