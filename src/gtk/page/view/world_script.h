#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace tavern::gtk {

// A script of the program's in a view's documents, run in a script world of
// its own where the page's scripts cannot reach it, and the handler its
// messages go to there. Both are taken out of the view with the object.
class WorldScript {
 public:
  using MessageCallback = void (*)(WebKitUserContentManager* manager,
                                   WebKitJavascriptResult* message, gpointer data);

  // Adds `source` to `view`'s documents (`frames`, at their start) in
  // `world`; messages to `handler` there go to `on_message` with `data`.
  WorldScript(WebKitWebView* view, const char* world, const char* handler,
              const std::string& source, WebKitUserContentInjectedFrames frames,
              MessageCallback on_message, gpointer data);
  ~WorldScript();
  WorldScript(const WorldScript&) = delete;
  WorldScript& operator=(const WorldScript&) = delete;

 private:
  WebKitUserContentManager* const manager_;
  WebKitUserScript* const script_;
  const std::string world_;
  const std::string handler_;
  const gpointer data_;
};

}  // namespace tavern::gtk
