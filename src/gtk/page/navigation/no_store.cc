#include "gtk/page/navigation/no_store.h"

#include "text/cache_control.h"

namespace tavern::gtk {
namespace {

bool MainResponseSaysNoStore(WebKitWebView* view) {
  WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
  WebKitURIResponse* response =
      resource != nullptr ? webkit_web_resource_get_response(resource) : nullptr;
  SoupMessageHeaders* headers =
      response != nullptr ? webkit_uri_response_get_http_headers(response) : nullptr;
  if (headers == nullptr) return false;
  // Each Cache-Control line of the response, joined by commas.
  const char* value = soup_message_headers_get_list(headers, "Cache-Control");
  return value != nullptr && SaysNoStore(value);
}

}  // namespace

void KeepNoStorePageOutOfBackForwardCache(WebKitWebView* view) {
  // The engine decides whether to keep a page as it leaves it, by the
  // view's settings of that moment.
  // Changed only when it differs: each change is sent to the page's process.
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  const gboolean keep = MainResponseSaysNoStore(view) ? FALSE : TRUE;
  if (webkit_settings_get_enable_page_cache(settings) != keep) {
    webkit_settings_set_enable_page_cache(settings, keep);
  }
}

}  // namespace tavern::gtk
