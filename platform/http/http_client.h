#pragma once
// HttpClient: HTTP on libsoup 3, on the GLib main loop, answering base::Tasks.
//
//   platform::HttpClient client({.userAgent = "...", .idleTimeoutMs = 5000});
//   platform::Request req{.url = "http://127.0.0.1:8080/svc/api/home",
//                         .headers = {{"accept", "application/json"}},
//                         .limits = {.connectMs = 20000, .headMs = 20000}};
//   platform::Response r = co_await client.send(req);     // (a local: see send())
//   std::string body = co_await r.readAll(20000, 1 << 20); // whole body within 20 s and 1 MiB
//   while (auto chunk = co_await r.next()) { ... }         // or chunk by chunk
//
// - `send` answers once the response head has arrived, whatever its status: judging the
//   status is the caller's. No retries happen here.
// - The caller owns every request header: the client keeps no cookie jar, so a
//   "cookie" header is sent exactly as given and Set-Cookie values come back in
//   `Response::headers` (one entry per header line).
// - Every failure is an HttpError whose `kind` tells what went wrong; each time
//   limit has its own kind. Limits run on base::Clock, so a test with a fake clock
//   fires them by advancing it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/async/task.h"

namespace platform {

// Ordered header list. Names compare without regard to case.
using Headers = std::vector<std::pair<std::string, std::string>>;

// First value of a header, or none.
std::optional<std::string> headerValue(const Headers& headers, std::string_view name);
// Every value of a header, in order (Set-Cookie comes as several entries).
std::vector<std::string> headerValues(const Headers& headers, std::string_view name);

enum class HttpFailure {
  offline,          // no connection, refused, reset, closed early, broken HTTP from the peer
  connectTimeout,   // the connection (and TLS handshake) was not made within `Limits::connectMs`
  headTimeout,      // the response head did not arrive within `Limits::headMs`
  bodyIdleTimeout,  // no body bytes for `Limits::bodyIdleMs`
  bodyTimeout,      // the whole body did not arrive within the limit given to readAll
  tls,              // TLS handshake or certificate failure
  malformed,        // an address that does not parse, a body that does not decode (JSON), a body too large
                    // (see BodyTooLargeError)
  server,           // raised by Response::throwIfServerError for a status of 500 or more
  cancelled,        // cancelled by the caller (CancelToken, HttpClient::abortAll, Response::close)
};

const char* failureName(HttpFailure kind);  // "offline", "connectTimeout", ...

class HttpError : public std::runtime_error {
 public:
  HttpError(HttpFailure kind, std::string message, std::optional<int> status = std::nullopt);
  HttpFailure kind() const { return _kind; }
  // Any of the three time limits.
  bool isTimeout() const;
  // Socket, TLS or protocol failure: the connection may be unusable.
  bool isIo() const { return _kind == HttpFailure::offline || _kind == HttpFailure::tls; }
  std::optional<int> status() const { return _status; }
  // False only when the failure came before a connection was made, so the
  // request cannot have reached the peer (a write is then safe to send again).
  bool mayHaveReachedPeer() const { return _mayHaveReachedPeer; }
  void setMayHaveReachedPeer(bool v) { _mayHaveReachedPeer = v; }

 private:
  HttpFailure _kind;
  std::optional<int> _status;
  bool _mayHaveReachedPeer = true;
};

// A whole-body read refused: the body is (or declares itself) larger than the
// limit the reader gave. Its kind is `malformed`.
class BodyTooLargeError : public HttpError {
 public:
  explicit BodyTooLargeError(std::int64_t limit);
  std::int64_t limit() const { return _limit; }

 private:
  std::int64_t _limit;
};

// Lets the caller stop a request at any step; the request fails with `cancelled`.
// Copies share one state; cancelling twice does nothing more.
class CancelToken {
 public:
  CancelToken();
  void cancel();
  bool cancelled() const;
  // Runs fn on cancel (at once if already cancelled). Returns an id for `remove`.
  std::uint64_t onCancel(std::function<void()> fn);
  void remove(std::uint64_t id);

 private:
  struct State;
  std::shared_ptr<State> _s;
};

// Time limits of one exchange, in milliseconds; 0 means none.
struct Limits {
  std::int64_t connectMs = 0;   // from send until the connection is up (reused connections pass at once)
  std::int64_t headMs = 0;      // from the connection until the response head
  std::int64_t bodyIdleMs = 0;  // longest wait for each body chunk
};

// One file of a multipart/form-data body: from disk (`path`) or from memory (`bytes`).
struct FilePart {
  std::string field;
  std::string filename;
  std::string contentType = "application/octet-stream";
  std::string path;                  // streamed from disk when set
  std::optional<std::string> bytes;  // else these bytes
};

struct Multipart {
  std::string boundary;  // empty: one is made up
  std::vector<std::pair<std::string, std::string>> fields;
  std::vector<FilePart> files;
};

// Writes the multipart body as one text (fields first, then files, CR LF lines).
// Files from disk are read whole; the request body itself streams them instead.
// Quotes, CR and LF inside names are percent-encoded so they cannot break the framing.
std::string multipartText(const Multipart& m);

// A request body.
class Body {
 public:
  enum class Kind { none, bytes, file, multipart };
  Body() = default;
  static Body bytes(std::string data, std::string contentType = "application/octet-stream");
  static Body text(std::string data, std::string contentType = "text/plain; charset=utf-8");
  static Body json(const nlohmann::ordered_json& value);
  static Body json(const nlohmann::json& value);
  static Body file(std::string path, std::string contentType = "application/octet-stream");
  static Body multipart(Multipart m);

  Kind kind() const { return _kind; }
  const std::string& data() const { return _data; }
  const std::string& contentType() const { return _contentType; }
  const std::string& path() const { return _path; }
  const Multipart& parts() const { return _multipart; }

 private:
  Kind _kind = Kind::none;
  std::string _data;
  std::string _contentType;
  std::string _path;
  Multipart _multipart;
};

// A byte range to ask for ("range": "bytes=start-end"; open when `end` is none).
struct ByteRange {
  std::int64_t start = 0;
  std::optional<std::int64_t> end;
};

struct Request {
  std::string method = "GET";
  std::string url;
  Headers headers;  // applied in order; a later one replaces an earlier one of the same name
  Body body;
  std::optional<ByteRange> range;       // sets the "range" header (after `headers`)
  std::optional<bool> followRedirects;  // none: the client's setting
  Limits limits;                        // 0 fields take the client's defaults
  std::optional<CancelToken> cancel;
  std::size_t chunkBytes = 256 * 1024;  // largest chunk `next` hands out
};

// An answered request: status and head at once, the body read on demand.
// Move-only; destroying it (or close()) before the body ended drops the connection.
class Response {
 public:
  Response();
  Response(Response&&) noexcept;
  Response& operator=(Response&&) noexcept;
  ~Response();

  int status() const;
  const std::string& reason() const;
  const Headers& headers() const;
  std::optional<std::string> header(std::string_view name) const;
  // The address that answered (after redirects).
  const std::string& url() const;
  // "content-length" when declared, else none.
  std::optional<std::int64_t> contentLength() const;

  // The next chunk of the body, or none at its end. Each wait is bounded by the
  // request's body idle limit. Throws HttpError.
  base::Task<std::optional<std::string>> next();
  // The rest of the body, within totalMs (0: no overall limit, only the idle limit)
  // and at most maxBytes: a body that declares a larger length is refused before
  // any of it is read, a longer one as soon as it passes the limit (the
  // connection is then dropped). Both throw BodyTooLargeError.
  base::Task<std::string> readAll(std::int64_t totalMs, std::int64_t maxBytes);
  // Reads and discards the rest, up to maxBytes; a longer body drops the
  // connection instead. Errors are swallowed.
  base::Task<void> drain(std::int64_t maxBytes = kDrainBytes);
  static constexpr std::int64_t kDrainBytes = 1 << 20;
  // Stops reading: a pending `next` fails with `cancelled`, the connection is dropped.
  void close();

  // Throws HttpError(server) for a status of 500 or more.
  void throwIfServerError() const;

  struct State;
  explicit Response(std::shared_ptr<State> s);

 private:
  std::optional<std::int64_t> decodedLength() const;
  std::shared_ptr<State> _s;
};

// A whole answer: head and body.
struct FullResponse {
  int status = 0;
  Headers headers;
  std::string body;
  std::string url;
  std::optional<std::string> header(std::string_view name) const { return headerValue(headers, name); }
  nlohmann::json json() const;  // throws HttpError(malformed) when the body is not JSON
};

struct ClientOptions {
  std::string userAgent;
  std::int64_t idleTimeoutMs = 5000;  // kept-alive connections close after this long unused (0: never)
  bool followRedirects = true;
  bool decompress = true;  // accept and undo gzip/deflate/br
  Limits limits;           // defaults for requests that leave a limit at 0
  int maxConnections = 64;
  int maxConnectionsPerHost = 16;
};

class HttpClient {
 public:
  explicit HttpClient(ClientOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Answers when the response head arrived. Throws HttpError.
  // The request is read whole before the first suspension; it need not outlive the call.
  // Inside a coroutine, build it in a local first: GCC 12 destroys a braced
  // aggregate temporary inside a co_await expression twice, so
  //   co_await client.send({.url = u});           // double free with GCC 12
  //   Request req{.url = u}; co_await client.send(req);   // fine
  base::Task<Response> send(const Request& request);
  // send, then the whole body within bodyMs (0: only the idle limit) and maxBytes.
  base::Task<FullResponse> fetch(const Request& request, std::int64_t bodyMs = 0, std::int64_t maxBytes = kFetchBytes);
  static constexpr std::int64_t kFetchBytes = 32 << 20;

  // Drops every connection at once; requests and bodies in progress fail with `cancelled`.
  // The client stays usable for new requests.
  void abortAll();

  const ClientOptions& options() const { return _options; }

 private:
  struct Impl;
  ClientOptions _options;
  std::unique_ptr<Impl> _impl;
};

}  // namespace platform
