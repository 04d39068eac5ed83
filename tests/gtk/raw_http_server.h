#pragma once

#include <gio/gio.h>

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace tavern::testing {

// A server on 127.0.0.1 that answers every connection with bytes of its
// own: `head` at once, `tail` after `pause`, then it closes the
// connection. For answers a well-behaved server never gives (a body cut
// short) or gives slowly. It works in the test's main loop.
class RawHttpServer {
 public:
  RawHttpServer(std::string head, std::string tail, std::chrono::milliseconds pause);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  // "http://127.0.0.1:PORT" followed by `path`.
  std::string Url(const std::string& path) const;
  // How many connections have been answered in full.
  int answered() const { return answered_; }
  // The first line of every request read, in the order they came.
  const std::vector<std::string>& request_lines() const { return request_lines_; }

  // An HTTP head for a body of `length` bytes of `type`, with more lines.
  static std::string Head(long length, const std::string& type, const std::string& more = "");

 private:
  // One connection, from its request to its close.
  struct Request {
    RawHttpServer* server;
    GSocketConnection* connection;
    std::string text;
    std::array<char, 4096> buffer;
    void ReadMore();
    void Answer();
    void Close();
  };

  static gboolean OnIncoming(GSocketService* service, GSocketConnection* connection,
                             GObject* source, gpointer data);

  std::string head_;
  std::string tail_;
  std::chrono::milliseconds pause_;
  GSocketService* service_ = nullptr;
  int port_ = 0;
  int answered_ = 0;
  std::vector<std::string> request_lines_;
};

}  // namespace tavern::testing
