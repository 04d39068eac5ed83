/*
 * Ties a user script and a message handler, both in one named script world, to a view's user
 * content manager for as long as the object lives. The constructor takes a reference on the
 * manager, connects `on_message` and registers the handler, then adds the script. The destructor
 * undoes each of these steps.
 */
#include "gtk/page/view/world_script.h"

namespace tavern::gtk {

WorldScript::WorldScript(WebKitWebView* view, const char* world, const char* handler,
                         const std::string& source, WebKitUserContentInjectedFrames frames,
                         MessageCallback on_message, gpointer data)
    : manager_(WEBKIT_USER_CONTENT_MANAGER(
          g_object_ref(webkit_web_view_get_user_content_manager(view)))),
      script_(webkit_user_script_new_for_world(source.c_str(), frames,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                               nullptr, nullptr)),
      world_(world),
      handler_(handler),
      data_(data) {
  const std::string signal = "script-message-received::" + handler_;
  // The detail after "::" limits the callback to messages sent to this handler's name.
  g_signal_connect(manager_, signal.c_str(), G_CALLBACK(on_message), data_);
  if (!webkit_user_content_manager_register_script_message_handler_in_world(
          manager_, handler_.c_str(), world_.c_str())) {
    // This only warns: construction goes on, and the script is still added.
    g_warning("%s: the view's user content manager already has that handler", handler);
  }
  webkit_user_content_manager_add_script(manager_, script_);
}

WorldScript::~WorldScript() {
  // Every handler on the manager that was connected with this same data pointer is disconnected,
  // not only the one connected here.
  g_signal_handlers_disconnect_by_data(manager_, data_);
  webkit_user_content_manager_remove_script(manager_, script_);
  webkit_user_content_manager_unregister_script_message_handler_in_world(manager_, handler_.c_str(),
                                                                         world_.c_str());
  webkit_user_script_unref(script_);
  // Drops the reference taken in the constructor, which kept the manager alive until now.
  g_object_unref(manager_);
}

}  // namespace tavern::gtk
