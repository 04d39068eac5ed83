#pragma once

#include <glib.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "gtk/local_server.h"

namespace tavern::testing {

// A LocalServer that answers on a thread of its own, so that serving pages
// takes no time from the program's GUI thread. Its pages are added by
// `setup`, on that thread, before the first request.
class ServerThread {
 public:
  explicit ServerThread(std::function<void(LocalServer&)> setup);
  ~ServerThread();
  ServerThread(const ServerThread&) = delete;
  ServerThread& operator=(const ServerThread&) = delete;

  // base_url() followed by `path`.
  std::string Url(std::string_view path) const { return base_url_ + std::string(path); }
  const std::string& base_url() const { return base_url_; }

 private:
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::string base_url_;
  std::thread thread_;
};

}  // namespace tavern::testing
