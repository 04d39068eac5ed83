#pragma once

#include <string>

namespace tavern::gtk {

// How much typed text one page keeps, in characters as the page counts them
// (UTF-16 code units). A field holding more is left out whole, never cut;
// past the page's total or field count, the later fields (in document
// order) are left out.
inline constexpr int kMaxTypedFieldChars = 32768;
inline constexpr int kMaxTypedPageChars = 65536;
inline constexpr int kMaxTypedFields = 50;
// How long the script gathers keys before it posts what the fields hold.
inline constexpr int kTypedTextPostDelayMs = 500;

// The script world the typed text is followed in, apart from the page's own
// scripts, and the name of its message handler there.
inline constexpr const char* kTypedTextWorld = "tavern-typed-text";
inline constexpr const char* kTypedTextHandler = "tavernTypedText";

// The user script, run at the start of each document of the top frame in
// kTypedTextWorld: it follows the text fields the member types into and
// posts "ADDRESS FIELDS" to kTypedTextHandler, where FIELDS is a JSON array
// with no control characters or line separators in it (empty when no typed
// field holds text). It defines tavernTypedTextRefill(address, fields,
// request), which fills the document at `address` from `fields` once it
// holds any of them (a form its script builds within 10 s after the load
// included), then posts "refilled:REQUEST ADDRESS FIELDS".
std::string TypedTextScript();

// The body of a function that calls tavernTypedTextRefill with its
// arguments `address`, `fields` and `request`.
extern const char* const kTypedTextRefillCall;

}  // namespace tavern::gtk
