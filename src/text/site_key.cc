#include "text/site_key.h"

#include <algorithm>

namespace tavern {
namespace {

// ASCII only: UTF-8 bytes and other non-letters pass unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lowercase(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), Lower);
  return out;
}

// A scheme starts with a letter: "svn+ssh" passes, "1http" fails.
bool IsSchemeChar(char c, bool first) {
  const bool alpha = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  if (first) return alpha;
  return alpha || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// Four decimal numbers with dots between them.
bool IsIpv4(std::string_view host) {
  int dots = 0;
  bool digit_before = false;
  for (const char c : host) {
    if (c == '.') {
      if (!digit_before) return false;
      ++dots;
      digit_before = false;
    } else if (c >= '0' && c <= '9') {
      digit_before = true;
    } else {
      return false;
    }
  }
  return dots == 3 && digit_before;
}

}  // namespace

std::string SiteKey(std::string_view address, const RegistrableDomainOf& registrable_domain) {
  const std::size_t colon = address.find(':');
  if (colon == std::string_view::npos || colon == 0) return "";
  for (std::size_t i = 0; i < colon; ++i) {
    if (!IsSchemeChar(address[i], i == 0)) return "";
  }
  // Rejects "about:blank" or "data:text/html,hi", which have no "//".
  if (address.substr(colon + 1, 2) != "//") return "";
  const std::string scheme = Lowercase(address.substr(0, colon));
  std::string_view authority = address.substr(colon + 3);
  authority = authority.substr(0, authority.find_first_of("/?#\\"));
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
    authority = authority.substr(at + 1);
  }
  std::string_view host;
  if (authority.starts_with('[')) {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return "";
    host = authority.substr(0, close + 1);
  } else {
    host = authority.substr(0, authority.find(':'));
    while (host.ends_with('.')) host.remove_suffix(1);
  }
  if (host.empty() || host == "[]") return "";
  std::string site = Lowercase(host);
  if (!site.starts_with('[') && !IsIpv4(site) && registrable_domain) {
    std::string domain = Lowercase(registrable_domain(site));
    if (!domain.empty()) site = std::move(domain);
  }
  return scheme + "://" + site;
}

}  // namespace tavern
