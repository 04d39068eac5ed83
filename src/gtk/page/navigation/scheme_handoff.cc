/*
 * Sends addresses whose scheme the engine cannot show to the desktop's default program for that
 * scheme, started through the display's launch context. It also gives the sentence shown when no
 * program exists.
 */
#include "gtk/page/navigation/scheme_handoff.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include "gtk/page/processes/media_registry.h"
#include "gtk/page/processes/page_process_heap.h"

namespace tavern::gtk {

bool IsSchemeTheEngineCannotShow(const GError* error) {
  return g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) ||
         g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL);
}

bool HandToDesktop(const std::string& address, GtkWidget* widget) {
  gchar* scheme = g_uri_parse_scheme(address.c_str());
  // Text without a scheme, such as "example.com", never reaches the desktop.
  if (scheme == nullptr) return false;
  GAppInfo* program = g_app_info_get_default_for_uri_scheme(scheme);
  g_free(scheme);
  if (program == nullptr) return false;
  GdkAppLaunchContext* context = gdk_display_get_app_launch_context(gtk_widget_get_display(widget));
  LeavePageProcessHeapsOut(G_APP_LAUNCH_CONTEXT(context));
  LeaveTheMediaRegistryOut(G_APP_LAUNCH_CONTEXT(context));
  // The list borrows the string's buffer, so only the list cells are freed afterwards and
  // `address` must outlive the launch.
  GList* uris = g_list_append(nullptr, const_cast<char*>(address.c_str()));
  // Launch errors are not collected; a failure shows only as false.
  const gboolean launched =
      g_app_info_launch_uris(program, uris, G_APP_LAUNCH_CONTEXT(context), nullptr);
  g_list_free(uris);
  g_object_unref(context);
  g_object_unref(program);
  return launched == TRUE;
}

std::string NoProgramForAddress(const std::string& address) {
  return "没有可以打开此地址的程序：" + address;
}

}  // namespace tavern::gtk
