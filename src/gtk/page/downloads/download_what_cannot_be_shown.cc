/*
 * Turns a response that a frame is about to show into a download when the engine cannot show its
 * type or the server marks it as an attachment, and otherwise leaves the decision to the engine.
 */
#include "gtk/page/downloads/download_what_cannot_be_shown.h"

namespace tavern::gtk {
namespace {

// True when the Content-Disposition header begins with "attachment" in any letter case; a response
// with no headers, or with no such header, is not one.
bool IsAttachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  if (headers == nullptr) return false;
  const char* disposition = soup_message_headers_get_one(headers, "Content-Disposition");
  return disposition != nullptr && g_ascii_strncasecmp(disposition, "attachment", 10) == 0;
}

}  // namespace

bool DownloadWhatCannotBeShown(WebKitResponsePolicyDecision* decision) {
  WebKitURIResponse* response = webkit_response_policy_decision_get_response(decision);
  if (webkit_response_policy_decision_is_mime_type_supported(decision) && !IsAttachment(response)) {
    return false;
  }
  webkit_policy_decision_download(WEBKIT_POLICY_DECISION(decision));
  return true;
}

}  // namespace tavern::gtk
