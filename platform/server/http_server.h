#pragma once
// HttpServer: a loopback HTTP server on libsoup, on the GLib main loop.
//
//   platform::HttpServer server({.port = 0});              // 127.0.0.1, a port the system picks
//   server.handle([](std::shared_ptr<platform::ServerExchange> ex) -> base::Task<void> {
//     if (ex->request().path != "/file") { ex->respond(404); co_return; }
//     co_await platform::serveFile(ex, "/tmp/film.mkv", "video/x-matroska");   // ranges, 206, 416
//   });
//   std::string url = server.origin() + "/file";            // "http://127.0.0.1:PORT/file"
//
// - It listens on 127.0.0.1 only. A request whose Host is not a loopback name
//   ("127.0.0.1", "localhost", "[::1]", with any port) is answered 403 (or the
//   status of `foreignHostStatus`) and never reaches the handler, so a web page
//   cannot reach it through a rebound name.
// - The handler is a task; the request stays open until it answers, so a handler
//   may hold a request and answer much later. A handler that ends without
//   answering answers 500; one that throws, too.
// - Streamed answers: `begin`, then `co_await write(chunk)` (waits while too much
//   is queued for a slow reader), then `finish`. A client that goes away makes
//   `write` throw ClientGone.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/event.h"
#include "base/async/task.h"
#include "platform/http/http_client.h"  // Headers, headerValue
#include "platform/server/byte_range.h"

namespace platform {

// The client hung up (or the server was closed) while an answer was open.
struct ClientGone : std::runtime_error {
  ClientGone() : std::runtime_error("client gone") {}
};

struct ServerRequest {
  std::string method;
  std::string path;                                         // as sent, percent-encoding kept
  std::string query;                                        // raw, without "?"; empty when none
  std::vector<std::pair<std::string, std::string>> params;  // the query decoded
  Headers headers;
  std::string body;
  std::string remoteHost;

  std::optional<std::string> header(std::string_view name) const { return headerValue(headers, name); }
  std::optional<std::string> param(std::string_view name) const;
};

class HttpServer;

class ServerExchange {
 public:
  ~ServerExchange();
  ServerExchange(const ServerExchange&) = delete;
  ServerExchange& operator=(const ServerExchange&) = delete;

  const ServerRequest& request() const { return _request; }

  // A whole answer.
  void respond(int status, Headers headers = {}, std::string body = {});

  // A streamed answer: the head with a declared length (or chunked when none).
  void begin(int status, Headers headers = {}, std::optional<std::int64_t> contentLength = std::nullopt);
  // Queues a chunk; waits while more than the server's high-water mark is unsent.
  base::Task<void> write(std::string chunk);
  // Waits until everything queued so far reached the socket.
  base::Task<void> flushed();
  // Ends a streamed answer.
  void finish();

  // Closes the connection without (the rest of) an answer: FIN, or RST when reset.
  void drop(bool reset = false);

  bool answered() const { return _state != Phase::open; }
  bool gone() const { return _gone; }
  // Set when the client hangs up or the answer has been sent.
  base::Event& ended() { return _ended; }
  std::int64_t bytesWritten() const { return _written; }

 private:
  friend class HttpServer;
  friend struct ServerAccess;
  enum class Phase { open, streaming, done };
  ServerExchange() = default;

  void markGone();
  void wake();

  void* _msg = nullptr;  // SoupServerMessage, a reference
  ServerRequest _request;
  Phase _state = Phase::open;
  bool _gone = false;
  std::int64_t _queued = 0;
  std::int64_t _written = 0;
  std::int64_t _highWater = 0;
  std::shared_ptr<base::Event> _drained;
  base::Event _ended;
  HttpServer* _server = nullptr;
};

using Handler = std::function<base::Task<void>(std::shared_ptr<ServerExchange>)>;

struct ServerOptions {
  int port = 0;                                   // 0: a port the system picks
  std::int64_t highWaterBytes = 4 * 1024 * 1024;  // unsent bytes before write() waits
  // The answer to a request whose Host is not loopback; any other status than
  // 403 goes with an empty body, so a server can look as if nothing were there.
  int foreignHostStatus = 403;
};

class HttpServer {
 public:
  // Throws std::runtime_error when the port cannot be bound.
  explicit HttpServer(ServerOptions options = {});
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  void handle(Handler handler);

  int port() const { return _port; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(_port); }

  // Requests being answered now, and all requests that reached the handler.
  int activeRequests() const { return static_cast<int>(_open.size()); }
  std::int64_t requestsSeen() const { return _seen; }
  std::int64_t refusedHosts() const { return _refused; }

  // Drops every open connection (answers in progress end with ClientGone).
  void dropAll(bool reset = false);
  // Drops every connection and stops listening; later requests are refused by the OS. Called
  // from inside one of the server's own signals (a listener of an answer's end), the listener
  // goes at the next turn of the loop.
  void close();

 private:
  friend class ServerExchange;
  friend struct ServerAccess;
  // Takes ex off the open list and answers the list's hold on it.
  std::shared_ptr<ServerExchange> forget(ServerExchange* ex);

  ServerOptions _options;
  void* _server = nullptr;  // SoupServer
  int _port = 0;
  Handler _handler;
  std::vector<std::shared_ptr<ServerExchange>> _open;
  std::int64_t _seen = 0;
  std::int64_t _refused = 0;
  bool _closed = false;
};

// Serves a file with its byte ranges: 200 with the whole file, 206 with
// "content-range" for one satisfiable range, 416 with "bytes */size" otherwise;
// 404 when the file cannot be opened. Reads the file in chunks as the client takes them.
base::Task<void> serveFile(std::shared_ptr<ServerExchange> ex, std::string path,
                           std::string contentType = "application/octet-stream");

// True for "127.0.0.1", "localhost", "[::1]" and "::1", with or without a port.
bool isLoopbackHost(std::string_view host);

}  // namespace platform
