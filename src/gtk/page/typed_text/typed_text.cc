#include "gtk/page/typed_text/typed_text.h"

#include <string_view>
#include <utility>

#include "gtk/page/typed_text/typed_text_script.h"

namespace tavern::gtk {
namespace {

// Saved() starts with it; a later format takes another.
constexpr std::string_view kFormat = "typed-text/1";
// The script keeps the fields within some hundreds of KiB; addresses are
// what may be longer still. A larger message or saved text is dropped.
constexpr std::size_t kMaxSavedBytes = 1 << 20;

std::string_view WithoutFragment(std::string_view address) {
  return address.substr(0, address.find('#'));
}

// Goes before a message that a refill's document posts once it has the
// refill's fields, followed by the refill's number and a space.
constexpr std::string_view kRefilledMark = "refilled:";

}  // namespace

TypedText::TypedText(WebKitWebView* view, std::function<void()> changed)
    : view_(WEBKIT_WEB_VIEW(g_object_ref(view))),
      changed_(std::move(changed)),
      script_(view, kTypedTextWorld, kTypedTextHandler, TypedTextScript(),
              WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, OnMessage, this) {
  g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnProcessEnded), this);
}

TypedText::~TypedText() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_object_unref(view_);
}

std::string TypedText::Saved() const {
  // A refill that waits holds the text until its document has it again.
  const bool waiting = !refill_fields_.empty();
  const std::string& fields = waiting ? refill_fields_ : fields_;
  if (fields.empty()) return "";
  return std::string(kFormat) + " " + (waiting ? refill_address_ : address_) + " " + fields;
}

void TypedText::RefillWhenLoaded(std::string saved) {
  Changing([&] {
    ++refill_request_;
    refill_address_.clear();
    refill_fields_.clear();
    // Read as Saved() writes it: format, address, fields, between spaces.
    if (saved.size() > kMaxSavedBytes || !g_utf8_validate(saved.data(), saved.size(), nullptr)) {
      return;
    }
    const std::string_view text = saved;
    if (!text.starts_with(std::string(kFormat) + " ")) return;
    const std::string_view rest = text.substr(kFormat.size() + 1);
    const std::size_t space = rest.find(' ');
    if (space == 0 || space == std::string_view::npos || space + 1 == rest.size()) return;
    refill_address_ = rest.substr(0, space);
    refill_fields_ = rest.substr(space + 1);
  });
}

void TypedText::Changing(const std::function<void()>& change) {
  const std::string before = Saved();
  change();
  if (changed_ && Saved() != before) changed_();
}

void TypedText::Keep(std::string address, std::string fields, bool ends_refill) {
  if (fields.empty()) address.clear();
  Changing([&] {
    address_ = std::move(address);
    fields_ = std::move(fields);
    if (ends_refill) {
      refill_address_.clear();
      refill_fields_.clear();
    }
  });
}

void TypedText::RefillIfDue() {
  if (refill_fields_.empty()) return;
  if (WithoutFragment(ViewUri()) != WithoutFragment(refill_address_)) {
    // The page went elsewhere first: the text is not for this document.
    RefillWhenLoaded("");
    return;
  }
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert(&arguments, "address", "s", refill_address_.c_str());
  g_variant_dict_insert(&arguments, "fields", "s", refill_fields_.c_str());
  g_variant_dict_insert(&arguments, "request", "u", refill_request_);
  // A document that holds none of the fields (an error page, a page
  // between) leaves the refill waiting for the next one at the address.
  webkit_web_view_call_async_javascript_function(view_, kTypedTextRefillCall, -1,
                                                 g_variant_dict_end(&arguments), kTypedTextWorld,
                                                 nullptr, nullptr, nullptr, nullptr);
}

std::string TypedText::ViewUri() const {
  const char* uri = webkit_web_view_get_uri(view_);
  return uri != nullptr ? uri : "";
}

void TypedText::OnMessage(WebKitUserContentManager* /*manager*/, WebKitJavascriptResult* result,
                          gpointer data) {
  auto* self = static_cast<TypedText*>(data);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  char* text = jsc_value_to_string(value);
  const std::string message = text != nullptr ? text : "";
  g_free(text);
  if (message.size() > kMaxSavedBytes) return;
  std::string_view rest = message;
  bool ends_refill = false;
  if (rest.starts_with(kRefilledMark)) {
    const std::size_t space = rest.find(' ');
    if (space == std::string_view::npos) return;
    const std::string_view request =
        rest.substr(kRefilledMark.size(), space - kRefilledMark.size());
    ends_refill = request == std::to_string(self->refill_request_);
    rest = rest.substr(space + 1);
  }
  const std::size_t space = rest.find(' ');
  if (space == std::string_view::npos) return;
  std::string address(rest.substr(0, space));
  // Posted by a document the view has left meanwhile.
  if (WithoutFragment(address) != WithoutFragment(self->ViewUri())) return;
  self->Keep(std::move(address), std::string(rest.substr(space + 1)), ends_refill);
}

void TypedText::OnLoadChanged(WebKitWebView* /*view*/, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<TypedText*>(data);
  if (event == WEBKIT_LOAD_COMMITTED) {
    // A new document: nothing is typed into it yet.
    self->Keep("", "");
  } else if (event == WEBKIT_LOAD_FINISHED) {
    self->RefillIfDue();
  }
}

void TypedText::OnProcessEnded(WebKitWebView* /*view*/,
                               WebKitWebProcessTerminationReason /*reason*/, gpointer data) {
  // The document went with its process; when the page loads its address
  // again (refresh, or by itself after a hang), the text comes back.
  auto* self = static_cast<TypedText*>(data);
  if (self->refill_fields_.empty() && !self->fields_.empty()) self->RefillWhenLoaded(self->Saved());
}

}  // namespace tavern::gtk
