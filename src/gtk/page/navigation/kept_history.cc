/*
 * Saves a web view's back and forward history as the engine's serialized session state, gives that
 * history back to a view, and reads the current entry's title from the saved bytes without any
 * view. SavedHistory and RestoreHistory are inverse steps: the first copies the engine's bytes
 * into a std::string, and the second turns those bytes back into a session state and applies it.
 * SavedHistoryTitle reads the same bytes as a GVariant of the fixed type below. It only gives a
 * title when the version matches.
 */
#include "gtk/page/navigation/kept_history.h"

#include "text/keepable_address.h"

namespace tavern::gtk {
namespace {

// How the engine serializes its state, version 2: (version, the entries,
// the current entry's index); an entry (title, its frames' state, policy).
constexpr guint16 kSavedHistoryVersion = 2;
constexpr char kSavedHistoryType[] = "(qa(s(ssssasmayxx(ii)dm(sa(uaysxmxmds))av)u)mu)";

}  // namespace

std::string SavedHistory(WebKitWebView* view) {
  WebKitWebViewSessionState* state = webkit_web_view_get_session_state(view);
  if (state == nullptr) return {};
  GBytes* bytes = webkit_web_view_session_state_serialize(state);
  // The serialized bytes no longer need the state, so it is released before they are read.
  webkit_web_view_session_state_unref(state);
  if (bytes == nullptr) return {};
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  // The bytes are copied into the string before the GBytes is released, since `data` points into
  // it.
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
  // Restoring alone is not enough for true: the view must also end with a current entry whose
  // address IsKeepableAddress accepts.
  return uri != nullptr && IsKeepableAddress(uri);
}

std::string SavedHistoryTitle(std::string_view saved) {
  if (saved.empty()) return {};
  GBytes* bytes = g_bytes_new(saved.data(), saved.size());
  // Read as bytes from a file: what does not fit gives empty values.
  GVariant* state =
      g_variant_ref_sink(g_variant_new_from_bytes(G_VARIANT_TYPE(kSavedHistoryType), bytes, FALSE));
  g_bytes_unref(bytes);
  std::string title;
  guint16 version = 0;
  GVariant* entries = nullptr;
  GVariant* current = nullptr;
  // The version, the entries array (taken whole, whatever its element type) and the maybe-index of
  // the current entry are read. All of them are references that are released at the end.
  g_variant_get(state, "(q@a*@mu)", &version, &entries, &current);
  const gsize count = g_variant_n_children(entries);
  // Starting at `count` makes an empty history fail the range check below.
  gsize index = count;
  if (GVariant* given = g_variant_get_maybe(current)) {
    index = g_variant_get_uint32(given);
    g_variant_unref(given);
  } else if (count > 0) {
    index = count - 1;
  }
  // A version other than 2 or an index past the end (such as 5 of 3 entries) leaves the title
  // empty.
  if (version == kSavedHistoryVersion && index < count) {
    GVariant* entry = g_variant_get_child_value(entries, index);
    GVariant* text = g_variant_get_child_value(entry, 0);
    title = g_variant_get_string(text, nullptr);
    g_variant_unref(text);
    g_variant_unref(entry);
  }
  g_variant_unref(current);
  g_variant_unref(entries);
  g_variant_unref(state);
  return title;
}

}  // namespace tavern::gtk
