#pragma once
// FakeService: the loopback stand-in of the service for tests (and, through the
// fake-service program, for people). A test programs routes and reads back what
// reached it:
//
//   bl::fake::FakeService svc;                        // 127.0.0.1, a free port
//   svc.on("GET", "/svc/api/home").json({{"rails", nlohmann::json::array()}});
//   svc.on("POST", "/svc/api/*").status(503).then().status(200).json({{"ok", true}});
//   auto& held = svc.on("GET", "/slow").hold();       // answers when held.release()
//   auto& events = svc.on("GET", "/svc/api/party/*/events").events();
//   events.send("{\"t\":1}", "state");                // to every open stream
//   ... svc.requests("GET", "/svc/api/home").size()
//
// Paths match as shell patterns ("*" runs across "/"); the query is not part of
// the match. Routes added later win. Each route answers its answers in turn, and
// the last one again and again. A request that matches nothing gets 404.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/async/event.h"
#include "platform/server/http_server.h"

namespace bl::fake {

using platform::Headers;

class EventStream;

// One programmed answer.
struct Answer {
  int status = 200;
  Headers headers;
  std::string body;
  std::int64_t delayMs = 0;  // before the head, on base::Clock
  bool hold = false;         // wait for Route::release before answering
  // Connection faults.
  bool dropBeforeHead = false;                 // close without any answer
  std::optional<std::int64_t> dropAfterBytes;  // declare the whole length, send this many body bytes, close
  bool reset = false;                          // close with RST instead of FIN
  // Body pacing: chunks of this many bytes, each after a pause (0: one piece).
  std::size_t chunkBytes = 0;
  std::int64_t chunkDelayMs = 0;
  bool chunked = false;  // send without a content-length
  std::string filePath;  // serve this file with ranges instead of `body`
  bool events = false;   // a server-sent event stream that stays open
  // The streams an event answer joins, for stand-ins with streams of their own (the route's when none).
  std::shared_ptr<EventStream> stream;
  // `body` repeated until the client leaves: `length` bytes declared in the head
  // (and sent at most), or chunked and endless without one.
  bool repeat = false;
  std::optional<std::int64_t> length;
  // A handler declines the request: the next older route that matches answers it.
  bool passOn = false;
};

// A JSON answer with that status.
Answer jsonAnswer(const nlohmann::json& body, int status = 200);

struct RecordedRequest {
  std::string method;
  std::string path;
  std::string query;
  std::vector<std::pair<std::string, std::string>> params;
  Headers headers;
  std::string body;
  std::optional<std::string> header(std::string_view name) const { return platform::headerValue(headers, name); }
  std::optional<std::string> param(std::string_view name) const;
  // The token of "authorization: Bearer …", when there is one.
  std::optional<std::string> bearer() const;
  nlohmann::json json() const;  // the body as JSON (throws when it is not)
};

// The open streams of an event route.
class EventStream {
 public:
  // Writes one event ("event:", "id:", then one "data:" line per line of data).
  void send(std::string_view data, std::string_view event = {}, std::string_view id = {});
  // Writes text as it is (comments, broken framing).
  void sendRaw(std::string text);
  // Ends every open stream.
  void close();
  // Drops every open stream's connection.
  void drop(bool reset = false);
  int clients() const;
  // Answers once at least n clients are connected (real loop; tests use runUntil).
  bool hasClients(int n = 1) const { return clients() >= n; }

 private:
  friend class FakeService;

 public:
  // The stream a route's answers join (used by the service itself).
  void add(std::shared_ptr<platform::ServerExchange> ex) { _open.push_back(std::move(ex)); }

 private:
  std::vector<std::shared_ptr<platform::ServerExchange>> _open;
  void prune();
};

class Route {
 public:
  // Builders: each changes the answer being written (the last one of the list).
  Route& status(int code);
  Route& header(std::string name, std::string value);
  Route& body(std::string text, std::string contentType = "text/plain; charset=utf-8");
  Route& json(const nlohmann::json& value);
  Route& delay(std::int64_t ms);
  Route& hold();
  Route& drop(bool reset = false);
  Route& dropAfter(std::int64_t bytes, bool reset = false);
  Route& paced(std::size_t chunkBytes, std::int64_t pauseMs, bool chunked = false);
  Route& file(std::string path, std::string contentType = "application/octet-stream");
  // A huge body made of piece repeated (see Answer::repeat), to test readers' limits.
  Route& repeat(std::string piece, std::optional<std::int64_t> length = std::nullopt);
  // The route answers an event stream; the handle pushes events to it.
  EventStream& events();
  Route& answer(Answer a);
  // The answer is made from each request in turn, for stand-ins that keep state.
  using Handler = std::function<Answer(const RecordedRequest&)>;
  Route& handle(Handler handler);
  // Starts the next answer of the sequence (a copy of nothing: status 200, empty body).
  Route& then();

  // Releases every held request of this route.
  void release();
  int held() const { return _held; }
  int hits() const { return _hits; }
  // Body bytes handed to the connection by repeated answers (the service adds them).
  std::int64_t repeatedBytes() const { return _repeated; }
  void addRepeated(std::int64_t n) { _repeated += n; }
  EventStream& stream() { return _stream; }

 private:
  friend class FakeService;
  Route(std::string method, std::string pattern) : _method(std::move(method)), _pattern(std::move(pattern)) {}
  bool matches(std::string_view method, std::string_view path) const;
  Answer& current();

  std::string _method;
  std::string _pattern;
  std::vector<Answer> _answers{Answer{}};
  std::size_t _next = 0;
  int _hits = 0;
  int _held = 0;
  std::int64_t _repeated = 0;
  std::shared_ptr<base::Event> _release = std::make_shared<base::Event>();
  EventStream _stream;
  Handler _handler;
};

class FakeService {
 public:
  explicit FakeService(int port = 0);
  ~FakeService();

  std::string origin() const { return _server.origin(); }
  int port() const { return _server.port(); }
  platform::HttpServer& server() { return _server; }

  // "*" as the method matches every method.
  Route& on(std::string method, std::string pattern);
  // Serves every file under dir by GET at its relative path (and ".json" files also
  // without the extension), plus the routes listed in dir/routes.json. In JSON files
  // "$ORIGIN" stands for origin(). The parts named in dir/state.json keep what the
  // program writes while the service runs (see stateful_routes.h); that file and
  // routes.json are not served. A route of routes.json with "param" and "byValue"
  // answers byValue[value of that query parameter], else its "body". "\"$SIZE(/path)\"" stands for the byte size of the
  // file served at /path, read when answered, so sizes follow media made later.
  void loadFixtures(const std::string& dir);
  // text with each "\"$SIZE(/path)\"" replaced by that size (0 when nothing is served there).
  std::string withFileSizes(std::string text) const;
  // True when a route answers GET of path.
  bool serves(std::string_view path) const;
  // The answer a programmed (not a handler) route gives GET of path now, without counting it.
  std::optional<Answer> answerFor(std::string_view path) const;

  std::vector<RecordedRequest> requests() const { return _requests; }
  std::vector<RecordedRequest> requests(std::string_view method, std::string_view path) const;
  std::optional<RecordedRequest> last() const;
  void clearRequests() { _requests.clear(); }
  // Forgets routes and requests and releases held answers.
  void reset();

  // Hears each request with the status it is answered (404 for no route).
  std::function<void(const RecordedRequest&, int status)> onServed;

  void releaseAll();
  int held() const;
  // Drops every open connection now.
  void dropConnections(bool reset = false) { _server.dropAll(reset); }

 private:
  base::Task<void> serve(std::shared_ptr<platform::ServerExchange> ex);

  platform::HttpServer _server;
  std::vector<std::shared_ptr<Route>> _routes;
  std::vector<RecordedRequest> _requests;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace bl::fake
