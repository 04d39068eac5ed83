#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "gtk/page/view/world_script.h"

namespace tavern::gtk {

// The text the member typed into the text fields and text areas of a
// page's top document (not password, one-time code or payment fields, nor
// fields the page marks autocomplete="off"), kept so that it can come back
// into the same fields after an unplanned end. It is followed from a script
// world of its own, so the page's scripts can neither read nor forge it.
// The view must have a user content manager of its own.
class TypedText {
 public:
  // Follows `view`'s documents from now on. `changed` (may be empty) is
  // called when Saved() changed: at most about twice a second while the
  // member types, and when a new document replaces one that had typed text.
  TypedText(WebKitWebView* view, std::function<void()> changed);
  ~TypedText();
  TypedText(const TypedText&) = delete;
  TypedText& operator=(const TypedText&) = delete;

  // The typed text of the current document with its address, or of the
  // refill that waits, as a string only RefillWhenLoaded reads: one line, no
  // control characters, at most some hundreds of KiB (typed_text_script.h);
  // empty when there is none.
  std::string Saved() const;
  // Fills `saved` (from Saved(), maybe of an earlier run) into the matching
  // fields of the next document that finishes loading at its address, once
  // that document holds any of them; a document at another address ends
  // the wait. Fields the page filled itself and fields whose kind or name
  // changed are left alone; each filled field gets an input and a change
  // event. Replaces an earlier refill not yet done; "" cancels it. When the
  // page's process ends, the page waits so for its own text.
  void RefillWhenLoaded(std::string saved);

 private:
  // Runs `change`, then tells `changed_` if Saved() differs.
  void Changing(const std::function<void()>& change);
  // Takes what the current document posted; with `ends_refill`, the
  // document has the waiting refill's fields.
  void Keep(std::string address, std::string fields, bool ends_refill = false);
  void RefillIfDue();
  std::string ViewUri() const;

  static void OnMessage(WebKitUserContentManager* manager, WebKitJavascriptResult* result,
                        gpointer data);
  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data);
  static void OnProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                             gpointer data);

  WebKitWebView* const view_;
  const std::function<void()> changed_;
  // After what its messages use, so that it goes first.
  WorldScript script_;
  // The current document's address and typed fields ("" for none).
  std::string address_;
  std::string fields_;
  // The refill waiting for its document ("" for none), and which request
  // it is.
  std::string refill_address_;
  std::string refill_fields_;
  unsigned refill_request_ = 0;
};

}  // namespace tavern::gtk
