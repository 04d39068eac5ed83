/*
 * Serves scripted HTTP answers on a loopback IPv4 port that the system picks, with one heap
 * Request for each accepted connection. OnIncoming wraps the connection in a Request that holds
 * its own reference to it. ReadMore reads asynchronously until the blank line that ends the
 * request head. Answer records the request line, writes head_ at once and writes tail_ after
 * pause_ from a main-loop timeout. Close then closes the stream, drops the reference and deletes
 * the Request, so request_lines_ and answered_ change only from these callbacks.
 */
#include "gtk/raw_http_server.h"

#include <glibmm/main.h>

namespace tavern::testing {

RawHttpServer::RawHttpServer(std::string head, std::string tail, std::chrono::milliseconds pause)
    : head_(std::move(head)), tail_(std::move(tail)), pause_(pause) {
  service_ = g_socket_service_new();
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // Port 0 lets the system choose a free port; the port it actually chose is read back from
  // `bound`.
  GSocketAddress* any_port = g_inet_socket_address_new(loopback, 0);
  GSocketAddress* bound = nullptr;
  // If adding the address fails, port_ stays 0 and Url gives a URL with port 0.
  if (g_socket_listener_add_address(G_SOCKET_LISTENER(service_), any_port, G_SOCKET_TYPE_STREAM,
                                    G_SOCKET_PROTOCOL_TCP, nullptr, &bound, nullptr)) {
    port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
  }
  g_object_unref(any_port);
  g_object_unref(loopback);
  g_signal_connect(service_, "incoming", G_CALLBACK(OnIncoming), this);
  g_socket_service_start(service_);
}

RawHttpServer::~RawHttpServer() {
  // Stopping and closing the listener comes before disconnecting, so no further incoming call
  // starts while the server is being torn down.
  g_socket_service_stop(service_);
  g_socket_listener_close(G_SOCKET_LISTENER(service_));
  // `this` was the handler's data, so this removes exactly the handler connected in the
  // constructor.
  g_signal_handlers_disconnect_by_data(service_, this);
  g_object_unref(service_);
}

std::string RawHttpServer::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

// Head(5, "text/plain") gives the status line, "Content-Type: text/plain", "Content-Length: 5" and
// "Connection: close", each ending in CRLF, then a blank line; `more` goes before that blank line,
// so each of its lines must end in CRLF itself.
std::string RawHttpServer::Head(long length, const std::string& type, const std::string& more) {
  return "HTTP/1.1 200 OK\r\nContent-Type: " + type +
         "\r\nContent-Length: " + std::to_string(length) + "\r\nConnection: close\r\n" + more +
         "\r\n";
}

gboolean RawHttpServer::OnIncoming(GSocketService* /*service*/, GSocketConnection* connection,
                                   GObject* /*source*/, gpointer data) {
  // Connections that never send a request (the engine opens some ahead)
  // must not hold up the others: the request is read as it comes.
  auto* request = new Request{static_cast<RawHttpServer*>(data), connection, {}, {}};
  // The service drops its own reference once the handler returns, but the Request keeps using the
  // connection after that.
  g_object_ref(connection);
  request->ReadMore();
  // TRUE tells the service that the connection is handled, so no other handler runs for it.
  return TRUE;
}

void RawHttpServer::Request::ReadMore() {
  GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
  g_input_stream_read_async(
      in, buffer.data(), buffer.size(), G_PRIORITY_DEFAULT, nullptr,
      [](GObject* stream, GAsyncResult* result, gpointer data) {
        auto* request = static_cast<Request*>(data);
        // The error is discarded: 0 means the peer closed and a negative count means a failure,
        // and both end the Request.
        const gssize got = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr);
        if (got <= 0) {
          request->Close();
          return;
        }
        // Text accumulates across reads, so a head split over several reads is still found.
        request->text.append(request->buffer.data(), static_cast<std::size_t>(got));
        // The request is read to its end: a connection closed on unread
        // bytes is reset rather than ended.
        if (request->text.find("\r\n\r\n") == std::string::npos) {
          request->ReadMore();
        } else {
          request->Answer();
        }
      },
      this);
}

void RawHttpServer::Request::Answer() {
  // The head is complete at this point, so the first CRLF exists; the line is everything before
  // it.
  server->request_lines_.push_back(text.substr(0, text.find("\r\n")));
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
  // Written synchronously with errors ignored, so a peer that is already gone still reaches the
  // timeout and Close.
  g_output_stream_write_all(out, server->head_.data(), server->head_.size(), nullptr, nullptr,
                            nullptr);
  // Capturing `this` holds because the Request is deleted only by Close inside this callback; a
  // zero pause still defers the tail to a later loop iteration.
  Glib::signal_timeout().connect_once(
      [this] {
        GOutputStream* stream = g_io_stream_get_output_stream(G_IO_STREAM(connection));
        g_output_stream_write_all(stream, server->tail_.data(), server->tail_.size(), nullptr,
                                  nullptr, nullptr);
        // Counts only the connections that got their tail; connections ended in the read callback
        // are not counted.
        ++server->answered_;
        Close();
      },
      static_cast<unsigned>(server->pause_.count()));
}

void RawHttpServer::Request::Close() {
  g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
  g_object_unref(connection);
  // Must come last: no member may be touched after this.
  delete this;
}

}  // namespace tavern::testing
