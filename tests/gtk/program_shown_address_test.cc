#include <chrono>
#include <string>
#include <vector>

#include "gtk/program_fixture.h"
#include "gtk/raw_http_server.h"

namespace tavern::testing {
namespace {

using namespace std::chrono_literals;

const std::string kBody = "<!DOCTYPE html><meta charset=utf-8><p>页面</p>";

// The program's pages reach every http address through `proxy`, so that a
// host name of any script arrives at a server of the test.
void SendPagesThrough(WebKitWebView* view, const std::string& proxy) {
  WebKitWebsiteDataManager* data = webkit_web_view_get_website_data_manager(view);
  WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(proxy.c_str(), nullptr);
  webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM,
                                                         settings);
  webkit_network_proxy_settings_free(settings);
}

struct RoundTrip {
  std::string address;  // as the engine reports it
  std::string shown;    // as the address box shows it
};

using ProgramShownAddressTest = ProgramOnGtk;

// What the address box shows, typed back, asks the server for the very
// same request and lands on the same address.
TEST_F(ProgramShownAddressTest, WhatTheBoxShowsTypedBackAsksForTheSameRequest) {
  RawHttpServer server(RawHttpServer::Head(static_cast<long>(kBody.size()), "text/html"), kBody,
                       0ms);
  WriteHomePage(server.Url("/home"));
  ASSERT_TRUE(Start());
  SendPagesThrough(ViewOfTab(1), server.Url(""));
  const std::string site = server.Url("");
  const std::vector<RoundTrip> trips = {
      {site + "/wiki/%E5%85%AC%E4%BC%9A%E5%A4%A7%E5%8E%85", site + "/wiki/公会大厅"},
      {site + "/s?q=%E5%85%AC%26%3D%2B&page=%E5%A4%A7#%E5%8E%85",
       site + "/s?q=公%26%3D%2B&page=大#厅"},
      {site + "/a%20b/100%25/%E5%A4%A7", site + "/a%20b/100%25/大"},
      {"http://xn--6oq69c.example/%E5%A4%A7%E5%8E%85", "http://公会.example/大厅"},
      {site + "/gbk/%C4%E3%BA%C3", site + "/gbk/%C4%E3%BA%C3"},
  };
  for (const RoundTrip& trip : trips) {
    SCOPED_TRACE(trip.address);
    OpenTyped(trip.address);
    const int k = static_cast<int>(boxes().size());
    ASSERT_TRUE(WaitLoaded(k, trip.address));
    EXPECT_EQ(address_box().text(), trip.shown);
    ASSERT_FALSE(server.request_lines().empty());
    const std::string asked = server.request_lines().back();
    // Through the proxy the request names the whole address, host included.
    EXPECT_EQ(asked, "GET " + trip.address.substr(0, trip.address.find('#')) + " HTTP/1.1");

    OpenTyped(address_box().text());
    ASSERT_EQ(static_cast<int>(boxes().size()), k + 1);
    EXPECT_TRUE(WaitLoaded(k + 1, trip.address)) << PageOfTab(k + 1).url();
    EXPECT_EQ(server.request_lines().back(), asked);
    EXPECT_EQ(address_box().text(), trip.shown);
  }
}

}  // namespace
}  // namespace tavern::testing
