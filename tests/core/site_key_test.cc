/*
 * Checks SiteKey, which reduces an address to its lower-cased scheme and registrable domain.
 * FakeRegistrableDomain, which knows only com, org and co.uk, is passed as the domain function.
 * The table shows which parts are dropped (user info, port, path, query, fragment, subdomains, a
 * trailing dot) and which addresses give an empty key.
 */
#include <gtest/gtest.h>

#include "core/case_name.h"

#include <string>
#include <string_view>

#include "text/site_key.h"

namespace tavern {
namespace {

// A small public suffix list: "com", "org" and "co.uk".
std::string FakeRegistrableDomain(std::string_view host) {
  // Returns the last n labels by calling rfind back n times. With "a.b.example.com" and n=2, at
  // goes from 15 to the dot at 11, then to the dot at 3, giving "example.com". With exactly n-1
  // dots the whole host comes back; with fewer, or on a leading dot, the result is empty.
  const auto labels_from_end = [&](int n) -> std::string_view {
    std::size_t at = host.size();
    for (int i = 0; i < n; ++i) {
      if (at == std::string_view::npos || at == 0) return {};
      at = host.rfind('.', at - 1);
    }
    return at == std::string_view::npos ? host : host.substr(at + 1);
  };
  const bool two_level = host.ends_with(".co.uk");
  const std::string_view domain = labels_from_end(two_level ? 3 : 2);
  const std::string_view suffix = labels_from_end(two_level ? 2 : 1);
  // Empty means no registrable domain, as for "localhost", whose second label from the end does
  // not exist.
  if (domain.empty() || domain == suffix || host == suffix) return "";
  return std::string(domain);
}

struct SiteCase {
  const char* name;
  std::string address;
  std::string site;
};

class SiteKeyTest : public ::testing::TestWithParam<SiteCase> {};

TEST_P(SiteKeyTest, GroupsAddressesBySchemeAndRegistrableDomain) {
  const SiteCase& c = GetParam();
  EXPECT_EQ(SiteKey(c.address, FakeRegistrableDomain), c.site) << c.address;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SiteKeyTest,
    ::testing::Values(
        SiteCase{"HostWithPathAndPort", "http://www.example.org:8080/forum?x=1#top",
                 "http://example.org"},
        SiteCase{"SubdomainsShareTheirDomain", "https://a.b.example.com/", "https://example.com"},
        SiteCase{"TwoLevelSuffix", "http://shop.tavern.co.uk/", "http://tavern.co.uk"},
        SiteCase{"SchemeAndHostAreLowercased", "HTTP://WWW.Example.ORG/Path", "http://example.org"},
        SiteCase{"SchemesAreDifferentSites", "https://example.org", "https://example.org"},
        SiteCase{"UserNameIgnored", "http://user:p@ss@www.example.org/", "http://example.org"},
        SiteCase{"TrailingDotIgnored", "http://www.example.org./", "http://example.org"},
        SiteCase{"QueryRightAfterHost", "http://www.example.org?q", "http://example.org"},
        SiteCase{"Ipv4IsItsOwnSite", "http://127.0.0.2:8000/a", "http://127.0.0.2"},
        SiteCase{"Ipv4NotShortened", "http://10.1.2.3/", "http://10.1.2.3"},
        SiteCase{"Ipv6IsItsOwnSite", "http://[::1]:8080/", "http://[::1]"},
        SiteCase{"LocalhostHasNoDomain", "http://localhost:8000/", "http://localhost"},
        SiteCase{"PublicSuffixStandsForItself", "http://co.uk/", "http://co.uk"},
        SiteCase{"AboutBlankHasNone", "about:blank", ""},
        SiteCase{"DataHasNone", "data:text/html,<p>x</p>", ""},
        SiteCase{"LocalFileHasNone", "file:///home/user/page.html", ""},
        SiteCase{"EmptyHasNone", "", ""}, SiteCase{"NoSchemeHasNone", "www.example.org/x", ""},
        SiteCase{"HostPortWithoutSchemeHasNone", "example.org:80/x", ""},
        SiteCase{"EmptyHostHasNone", "http:///x", ""},
        SiteCase{"UnclosedIpv6HasNone", "http://[::1/", ""}),
    CaseName());

// With nullptr as the domain function, the www label is kept and the key is the scheme plus the
// whole host.
TEST(SiteKeyTest, WithoutADomainListTheHostIsTheSite) {
  EXPECT_EQ(SiteKey("http://www.example.org/", nullptr), "http://www.example.org");
}

}  // namespace
}  // namespace tavern
