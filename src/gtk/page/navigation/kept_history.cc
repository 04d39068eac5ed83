#include "gtk/page/navigation/kept_history.h"

#include "text/keepable_address.h"

namespace tavern::gtk {

std::string SavedHistory(WebKitWebView* view) {
  WebKitWebViewSessionState* state = webkit_web_view_get_session_state(view);
  if (state == nullptr) return {};
  GBytes* bytes = webkit_web_view_session_state_serialize(state);
  webkit_web_view_session_state_unref(state);
  if (bytes == nullptr) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  std::string saved = data != nullptr ? std::string(data, size) : std::string();
  g_bytes_unref(bytes);
  return saved;
}

bool RestoreHistory(WebKitWebView* view, std::string_view saved) {
  if (saved.empty()) return false;
  GBytes* bytes = g_bytes_new(saved.data(), saved.size());
  WebKitWebViewSessionState* state = webkit_web_view_session_state_new(bytes);
  g_bytes_unref(bytes);
  if (state == nullptr) return false;
  webkit_web_view_restore_session_state(view, state);
  webkit_web_view_session_state_unref(state);
  WebKitBackForwardListItem* current =
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view));
  const char* uri = current != nullptr ? webkit_back_forward_list_item_get_uri(current) : nullptr;
  return uri != nullptr && IsKeepableAddress(uri);
}

}  // namespace tavern::gtk
