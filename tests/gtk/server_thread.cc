/*
 * Runs a LocalServer in its own GMainContext on a worker thread. The constructor blocks until
 * `setup` has run and the base URL is known. The destructor asks that context's loop to quit, then
 * joins the thread.
 */
#include "gtk/server_thread.h"

#include <future>

namespace tavern::testing {

ServerThread::ServerThread(std::function<void(LocalServer&)> setup)
    : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
  std::promise<std::string> listening;
  std::future<std::string> base_url = listening.get_future();
  // Capturing `listening` by reference works because the constructor waits on its future before
  // returning, and set_value is the thread's last use of it.
  thread_ = std::thread([this, setup = std::move(setup), &listening]() mutable {
    g_main_context_push_thread_default(context_);
    {
      LocalServer server;
      setup(server);
      listening.set_value(server.base_url());
      g_main_loop_run(loop_);
    }
    g_main_context_pop_thread_default(context_);
  });
  base_url_ = base_url.get();
}

ServerThread::~ServerThread() {
  g_main_context_invoke(
      context_,
      [](gpointer loop) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop_);
  thread_.join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

}  // namespace tavern::testing
