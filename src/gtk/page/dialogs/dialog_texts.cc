/*
 * Builds a page dialog's caption and body text. The caption names the site, taken from the page
 * address with GLib's URI parser. The body is cut after kDialogTextCharacters characters and
 * passed through ToValidUtf8.
 */
#include "gtk/page/dialogs/dialog_texts.h"

#include <glib.h>

#include "text/utf8.h"

namespace tavern::gtk {
namespace {

// "host" or "host:port", "[::1]" for an IPv6 address; empty without a host.
std::string SiteOf(std::string_view address) {
  // An address that does not parse as an absolute URI yields no site, so the caption falls back to
  // the generic wording.
  GUri* uri = g_uri_parse(std::string(address).c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return "";
  const char* host = g_uri_get_host(uri);
  std::string site = host != nullptr ? host : "";
  // A host containing ':' is an IPv6 literal, and the brackets keep it apart from the port: host
  // ::1 with port 8080 gives [::1]:8080.
  if (site.find(':') != std::string::npos) site = "[" + site + "]";
  // g_uri_get_port gives -1 when the address names no port, so only an explicit port is appended.
  if (!site.empty() && g_uri_get_port(uri) > 0) site += ":" + std::to_string(g_uri_get_port(uri));
  g_uri_unref(uri);
  return site;
}

}  // namespace

std::string DialogCaption(std::string_view page_address) {
  const std::string site = SiteOf(page_address);
  if (site.empty()) return "此网页显示：";
  return site + " 上的网页显示：";
}

std::string DialogText(std::string_view text) {
  std::size_t end = 0;
  // end advances by CharLengthAt one character at a time, so it stops on a character boundary.
  for (std::size_t count = 0; end < text.size() && count < kDialogTextCharacters; ++count) {
    end += CharLengthAt(text, end);
  }
  // Reaching the end within the limit keeps the whole text with no ellipsis.
  if (end >= text.size()) return ToValidUtf8(text);
  return ToValidUtf8(text.substr(0, end)) + "…";
}

}  // namespace tavern::gtk
