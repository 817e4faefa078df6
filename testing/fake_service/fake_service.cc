/*
 * Answers HTTP requests from programmed routes and records what arrived. A request is recorded
 * first, then the routes are tried from newest to oldest; the chosen one gives an Answer, from its
 * handler or its list, and play() writes that to the connection with its delays, holds, pacing or
 * drops. Routes and exchanges are held by shared_ptr, so an answer under way survives a reset of
 * the service. A fixtures folder is turned into the same kind of routes, and the order in which
 * they are added decides which wins.
 */
#include "testing/fake_service/fake_service.h"

#include <fnmatch.h>
#include <glib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/async/clock.h"
#include "base/log/log.h"
#include "testing/fake_service/stateful_routes.h"

namespace bl::fake {

namespace {

base::Task<void> play(std::shared_ptr<platform::ServerExchange> ex, std::shared_ptr<Route> route, Answer a,
                      std::shared_ptr<base::Event> release);

// The extension is compared as written, so ".PNG" gets the octet-stream default.
std::string contentTypeFor(const std::string& path) {
  auto ext = std::filesystem::path(path).extension().string();
  if (ext == ".json") return "application/json";
  if (ext == ".txt") return "text/plain; charset=utf-8";
  if (ext == ".html") return "text/html; charset=utf-8";
  if (ext == ".png") return "image/png";
  if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
  if (ext == ".webp") return "image/webp";
  if (ext == ".svg") return "image/svg+xml";
  if (ext == ".mp4") return "video/mp4";
  if (ext == ".mkv") return "video/x-matroska";
  return "application/octet-stream";
}

// A file that can't be opened reads as empty text; no error is raised here.
std::string readText(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream text;
  text << f.rdbuf();
  return text.str();
}

// The mark includes the opening quote of the JSON string, so the replacement leaves a number:
// "$SIZE(/a.mp4)" in quotes becomes a bare 1234.
constexpr std::string_view kSizeMark = "\"$SIZE(";

std::string withOrigin(std::string text, const std::string& origin) {
  static constexpr std::string_view kMark = "$ORIGIN";
  // The search goes on behind the inserted origin, so inserted text is not scanned again.
  for (std::size_t at = text.find(kMark); at != std::string::npos; at = text.find(kMark, at + origin.size()))
    text.replace(at, kMark.size(), origin);
  return text;
}

}  // namespace

Answer jsonAnswer(const nlohmann::json& body, int status) {
  Answer a;
  a.status = status;
  a.headers.emplace_back("content-type", "application/json");
  a.body = body.dump();
  return a;
}

// ---------------------------------------------------------------- records

std::optional<std::string> RecordedRequest::param(std::string_view name) const {
  for (const auto& [k, v] : params)
    if (k == name) return v;
  return std::nullopt;
}

// The scheme must be spelled exactly "Bearer" with one space; what follows is returned unchanged.
std::optional<std::string> RecordedRequest::bearer() const {
  constexpr std::string_view kBearer = "Bearer ";
  const std::string auth = header("authorization").value_or("");
  if (!auth.starts_with(kBearer)) return std::nullopt;
  return auth.substr(kBearer.size());
}

nlohmann::json RecordedRequest::json() const { return nlohmann::json::parse(body); }

// ---------------------------------------------------------------- event streams

void EventStream::prune() {
  // Finished exchanges leave the list here, before each send. clients() is const and can't prune,
  // so it skips the gone ones while counting.
  std::erase_if(_open, [](const auto& ex) { return ex->gone() || (ex->answered() && ex->ended().isSet()); });
}

int EventStream::clients() const {
  int n = 0;
  for (const auto& ex : _open)
    if (!ex->gone()) ++n;
  return n;
}

void EventStream::sendRaw(std::string text) {
  prune();
  for (auto& ex : _open) {
    if (ex->gone()) continue;
    // The stream stays small; write without waiting so one slow client holds nobody up.
    base::spawn(base::launch([ex, text]() -> base::Task<void> {
      // A failed write concerns this one client, so the error ends here and the other streams go
      // on.
      try {
        co_await ex->write(text);
      } catch (const std::exception&) {
      }
    }));
  }
}

void EventStream::send(std::string_view data, std::string_view event, std::string_view id) {
  std::string text;
  if (!event.empty()) text += "event: " + std::string(event) + "\n";
  if (!id.empty()) text += "id: " + std::string(id) + "\n";
  std::string_view rest = data;
  // Runs at least once, so empty data still gives one "data:" line. "a\nb" gives two lines, and a
  // trailing newline gives an empty last one.
  while (true) {
    std::size_t nl = rest.find('\n');
    text += "data: " + std::string(rest.substr(0, nl)) + "\n";
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  // The blank line ends the event; without it a client would keep waiting for more fields.
  text += "\n";
  sendRaw(std::move(text));
}

void EventStream::close() {
  // The list is moved out first, so the stream is already empty, and can take new clients, while
  // the old ones are ended.
  auto open = std::move(_open);
  for (auto& ex : open) ex->finish();
}

void EventStream::drop(bool reset) {
  auto open = std::move(_open);
  for (auto& ex : open) ex->drop(reset);
}

// ---------------------------------------------------------------- routes

Answer& Route::current() { return _answers.back(); }
Route& Route::status(int code) {
  current().status = code;
  return *this;
}
Route& Route::header(std::string name, std::string value) {
  current().headers.emplace_back(std::move(name), std::move(value));
  return *this;
}
// The content type is appended after headers set earlier. play() keeps the first of each name for
// plain bodies, so a content-type given through header() before this call wins.
Route& Route::body(std::string text, std::string contentType) {
  current().body = std::move(text);
  current().headers.emplace_back("content-type", std::move(contentType));
  return *this;
}
Route& Route::json(const nlohmann::json& value) { return body(value.dump(), "application/json"); }
Route& Route::delay(std::int64_t ms) {
  current().delayMs = ms;
  return *this;
}
Route& Route::hold() {
  current().hold = true;
  return *this;
}
Route& Route::drop(bool reset) {
  current().dropBeforeHead = true;
  current().reset = reset;
  return *this;
}
Route& Route::dropAfter(std::int64_t bytes, bool reset) {
  current().dropAfterBytes = bytes;
  current().reset = reset;
  return *this;
}
Route& Route::paced(std::size_t chunkBytes, std::int64_t pauseMs, bool chunked) {
  current().chunkBytes = chunkBytes;
  current().chunkDelayMs = pauseMs;
  current().chunked = chunked;
  return *this;
}
Route& Route::file(std::string path, std::string contentType) {
  current().filePath = std::move(path);
  current().headers.emplace_back("content-type", std::move(contentType));
  return *this;
}
Route& Route::repeat(std::string piece, std::optional<std::int64_t> length) {
  current().body = std::move(piece);
  current().repeat = true;
  current().length = length;
  return *this;
}
// The stream belongs to the route, so the reference is good only as long as the route is.
EventStream& Route::events() {
  current().events = true;
  return _stream;
}
// Replaces the entry as a whole, so status, headers or delays set on it before are lost.
Route& Route::answer(Answer a) {
  current() = std::move(a);
  return *this;
}
// Once set, the handler makes the whole answer and the programmed list is ignored; status, delay
// or hold must then be set on the Answer it returns.
Route& Route::handle(Handler handler) {
  _handler = std::move(handler);
  return *this;
}
// The list starts with one entry and only grows, so current() has an entry to return. Builder
// calls after this one change the new entry alone.
Route& Route::then() {
  _answers.emplace_back();
  return *this;
}

void Route::release() {
  // A fresh event is put in place before the old one is set. Requests already held wait on the old
  // one and go on, while later requests are held until the next release.
  auto e = std::exchange(_release, std::make_shared<base::Event>());
  e->set();
}

bool Route::matches(std::string_view method, std::string_view path) const {
  // HEAD is answered by the GET route, as HTTP asks.
  if (_method != "*" && _method != method && !(method == "HEAD" && _method == "GET")) return false;
  // Flag 0 leaves out FNM_PATHNAME, which is what lets "*" run across "/".
  return fnmatch(_pattern.c_str(), std::string(path).c_str(), 0) == 0;
}

namespace {

base::Task<void> setWhenEnded(std::shared_ptr<platform::ServerExchange> ex, std::shared_ptr<base::Event> woke) {
  co_await ex->ended().wait();
  woke->set();
}

// A pause before or between pieces, cut short when the exchange ends: a service closed
// mid-answer leaves no answer waiting on a clock that may be gone.
base::Task<void> pause(std::shared_ptr<platform::ServerExchange> ex, std::int64_t ms) {
  // Shared, because the timer callback and the spawned waiter each need the event and may outlast
  // this pause.
  auto woke = std::make_shared<base::Event>();
  base::Timer timer = base::Timer::once(ms, [woke] { woke->set(); });
  if (!ex->ended().isSet()) base::spawn(setWhenEnded(ex, woke));
  co_await woke->wait();
}

base::Task<void> playRepeated(std::shared_ptr<platform::ServerExchange> ex, Route& route, const Answer& a) {
  ex->begin(a.status, a.headers, a.length);
  std::int64_t sent = 0;
  // An empty piece would never add to `sent`, so it is ruled out here to keep the loop from
  // running forever.
  while (!a.body.empty() && !ex->gone() && (!a.length || sent < *a.length)) {
    // The last piece is cut to the declared length: a 4-byte piece with length 10 is sent as 4, 4
    // and 2 bytes.
    const std::int64_t piece = std::min<std::int64_t>(std::int64_t(a.body.size()), a.length.value_or(INT64_MAX) - sent);
    try {
      co_await ex->write(a.body.substr(0, std::size_t(piece)));
    } catch (const platform::ClientGone&) {
      co_return;
    }
    sent += piece;
    route.addRepeated(piece);
  }
  if (!ex->gone()) ex->finish();
}

base::Task<void> play(std::shared_ptr<platform::ServerExchange> ex, std::shared_ptr<Route> route, Answer a,
                      std::shared_ptr<base::Event> release) {
  // The order matters: delay, then hold, then the drop, then one kind of body. Events come before
  // repeat, repeat before a file, and a file before the plain body; the first that applies is used
  // and the settings of the others are ignored.
  if (a.delayMs > 0) {
    auto waiting = pause(ex, a.delayMs);
    co_await waiting;
  }
  if (release) {
    co_await release->wait();
  }
  // The client may have left during the delay or the hold, and then there is nobody to answer.
  if (ex->gone()) co_return;
  if (a.dropBeforeHead) {
    ex->drop(a.reset);
    co_return;
  }
  if (a.events) {
    Headers h = a.headers;
    h.emplace_back("content-type", "text/event-stream");
    h.emplace_back("cache-control", "no-cache");
    ex->begin(a.status, h);
    // A body given with an event answer is written before the exchange joins the stream, so it
    // comes ahead of events sent later.
    if (!a.body.empty()) co_await ex->write(a.body);
    (a.stream ? *a.stream : route->stream()).add(ex);
    // Stays here until the exchange ends, so a held event route counts as held for as long as its
    // stream is open.
    co_await ex->ended().wait();
    co_return;
  }
  if (a.repeat) {
    co_await playRepeated(ex, *route, a);
    co_return;
  }
  if (!a.filePath.empty()) {
    co_await platform::serveFile(ex, a.filePath,
                                 platform::headerValue(a.headers, "content-type").value_or("application/octet-stream"));
    co_return;
  }
  Headers headers;
  // The first header of each name wins, so a default added by a builder doesn't double one set
  // before it. Cookies are let through, since several set-cookie headers are valid.
  for (auto& h : a.headers)
    if (!platform::headerValue(headers, h.first) || h.first == "set-cookie" || h.first == "Set-Cookie")
      headers.push_back(h);
  if (!a.dropAfterBytes && a.chunkBytes == 0 && !a.chunked) {
    ex->respond(a.status, headers, a.body);
    co_return;
  }
  // The whole body size is declared even when the answer will be cut: with 100 bytes and
  // dropAfter(30) the head says 100 and 30 follow, so the client sees a broken transfer.
  ex->begin(a.status, headers, a.chunked ? std::nullopt : std::optional<std::int64_t>(a.body.size()));
  std::size_t limit = a.dropAfterBytes
                          ? static_cast<std::size_t>(std::min<std::int64_t>(*a.dropAfterBytes, a.body.size()))
                          : a.body.size();
  // Without a chunk size everything goes in one step. With 10 bytes and chunks of 4 the pieces are
  // 4, 4 and 2, with a pause before the second and the third.
  std::size_t step = a.chunkBytes > 0 ? a.chunkBytes : std::max<std::size_t>(limit, 1);
  for (std::size_t at = 0; at < limit; at += step) {
    if (at > 0 && a.chunkDelayMs > 0) {
      auto waiting = pause(ex, a.chunkDelayMs);
      co_await waiting;
    }
    co_await ex->write(a.body.substr(at, std::min(step, limit - at)));
    // Waits until the piece has gone out, so that the pause falls between pieces on the connection
    // and not between writes into a buffer.
    if (a.chunkDelayMs > 0) co_await ex->flushed();
  }
  if (a.dropAfterBytes) {
    // The bytes promised before the cut have to leave first; dropping at once could take them
    // along.
    co_await ex->flushed();
    ex->drop(a.reset);
    co_return;
  }
  ex->finish();
}

}  // namespace

// ---------------------------------------------------------------- service

FakeService::FakeService(int port) : _server(platform::ServerOptions{.port = port}) {
  _server.handle([this](std::shared_ptr<platform::ServerExchange> ex) { return serve(std::move(ex)); });
}

FakeService::~FakeService() {
  *_alive = false;
  // Held answers are let go before the server closes, so none is left waiting for a release that
  // can't come.
  releaseAll();
  _server.close();
}

Route& FakeService::on(std::string method, std::string pattern) {
  // The constructor is private to Route and its friend, which make_shared could not reach. Holding
  // routes by pointer keeps the returned reference good while the vector grows.
  _routes.push_back(std::shared_ptr<Route>(new Route(std::move(method), std::move(pattern))));
  return *_routes.back();
}

std::vector<RecordedRequest> FakeService::requests(std::string_view method, std::string_view path) const {
  std::vector<RecordedRequest> out;
  for (const auto& r : _requests)
    if (r.method == method && r.path == path) out.push_back(r);
  return out;
}

std::optional<RecordedRequest> FakeService::last() const {
  if (_requests.empty()) return std::nullopt;
  return _requests.back();
}

bool FakeService::serves(std::string_view path) const {
  return std::any_of(_routes.begin(), _routes.end(), [&](const auto& r) { return r->matches("GET", path); });
}

std::optional<Answer> FakeService::answerFor(std::string_view path) const {
  for (auto it = _routes.rbegin(); it != _routes.rend(); ++it) {
    const Route& r = **it;
    // Handlers are passed over because calling one could change its state. The index stays on the
    // last answer: with 2 answers and _next at 5, index 1 is used.
    if (!r._handler && r.matches("GET", path)) return r._answers[std::min(r._next, r._answers.size() - 1)];
  }
  return std::nullopt;
}

void FakeService::releaseAll() {
  for (auto& r : _routes) r->release();
}

int FakeService::held() const {
  int n = 0;
  for (const auto& r : _routes) n += r->held();
  return n;
}

void FakeService::reset() {
  // Comes before the clear, since the routes are the way to reach the held requests. Those keep
  // their own pointers to route and event, and finish afterwards.
  releaseAll();
  _routes.clear();
  _requests.clear();
}

base::Task<void> FakeService::serve(std::shared_ptr<platform::ServerExchange> ex) {
  const platform::ServerRequest& in = ex->request();
  // Recorded before a route is looked for, so requests that end in 404 are kept too.
  _requests.push_back({in.method, in.path, in.query, in.params, in.headers, in.body});
  std::shared_ptr<Route> route;
  Answer a;
  // Newest first. A handler that sets passOn leaves `route` empty and the search goes on to older
  // routes; its hit count doesn't change.
  for (auto it = _routes.rbegin(); it != _routes.rend() && !route; ++it) {
    if (!(*it)->matches(in.method, in.path)) continue;
    a = (*it)->_handler ? (*it)->_handler(_requests.back())
                        : (*it)->_answers[std::min((*it)->_next, (*it)->_answers.size() - 1)];
    if (!a.passOn) route = *it;
  }
  if (!route) {
    if (onServed) onServed(_requests.back(), 404);
    ex->respond(404, {{"content-type", "application/json"}}, R"({"error":"no route"})");
    co_return;
  }
  ++route->_hits;
  // Moves on before the answer is played, so a request arriving while this one is delayed or held
  // already gets the next answer.
  ++route->_next;
  if (onServed) onServed(_requests.back(), a.status);
  std::shared_ptr<base::Event> release;
  if (a.hold) {
    // Takes the event in place now; Route::release() swaps it, so this request is let go by the
    // next release and not by a later one.
    release = route->_release;
    ++route->_held;
  }
  // An error is kept until the held count is put right below, then thrown on; otherwise held()
  // would stay too high.
  std::exception_ptr failed;
  try {
    co_await play(ex, route, std::move(a), release);
  } catch (...) {
    failed = std::current_exception();
  }
  if (release) --route->_held;
  if (failed) std::rethrow_exception(failed);
}

std::string FakeService::withFileSizes(std::string text) const {
  // The search starts again at the same place: what was put there is only digits, so it can't
  // match the mark and the loop moves on.
  for (std::size_t at = text.find(kSizeMark); at != std::string::npos; at = text.find(kSizeMark, at)) {
    const std::size_t open = at + kSizeMark.size();
    const std::size_t close = text.find(")\"", open);
    // A mark without its closing part ends the work, and the rest of the text stays as it is.
    if (close == std::string::npos) break;
    std::uintmax_t size = 0;
    // Only answers served from a file have a size here; a path answered from memory, or by
    // nothing, gives 0.
    if (std::optional<Answer> file = answerFor(text.substr(open, close - open)); file && !file->filePath.empty()) {
      std::error_code failed;
      size = std::filesystem::file_size(file->filePath, failed);
      if (failed) size = 0;
    }
    // The 2 covers the closing bracket and quote, so the quotes on both sides go and a JSON number
    // remains.
    text.replace(at, close + 2 - at, std::to_string(size));
  }
  return text;
}

void FakeService::loadFixtures(const std::string& dir) {
  namespace fs = std::filesystem;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (!entry.is_regular_file()) continue;
    std::string rel = "/" + fs::relative(entry.path(), dir).generic_string();
    if (rel == "/routes.json" || rel == "/state.json") continue;
    std::string type = contentTypeFor(rel);
    if (entry.path().extension() != ".json") {
      on("GET", rel).file(entry.path().string(), type);
      continue;
    }
    const std::string body = withOrigin(readText(entry.path()), origin());
    // 5 is the length of ".json": "/svc/home.json" is served there and at "/svc/home".
    for (const std::string& path : {rel, rel.substr(0, rel.size() - 5)}) {
      if (body.find(kSizeMark) == std::string::npos) {
        on("GET", path).body(body, type);
      } else {
        // Text with size marks gets a handler, so the sizes are worked out anew for each request;
        // other text is fixed once.
        on("GET", path).handle([this, body, type](const RecordedRequest&) {
          Answer a;
          a.headers.emplace_back("content-type", type);
          a.body = withFileSizes(body);
          return a;
        });
      }
    }
  }
  // Added after the plain files and before routes.json. As later routes win, state overrides files
  // and routes.json overrides both.
  if (fs::path state = fs::path(dir) / "state.json"; fs::exists(state))
    installStatefulRoutes(*this, nlohmann::json::parse(withOrigin(readText(state), origin())));
  fs::path routes = fs::path(dir) / "routes.json";
  if (!fs::exists(routes)) return;
  nlohmann::json list = nlohmann::json::parse(withOrigin(readText(routes), origin()));
  for (const auto& r : list) {
    Route& route = on(r.value("method", "GET"), r.at("path").get<std::string>());
    if (r.contains("param") && r.contains("byValue")) {
      // One JSON answer per value of a query parameter, "body" for the others.
      route.handle([name = r["param"].get<std::string>(), byValue = r["byValue"],
                    other = r.value("body", nlohmann::json::object())](const RecordedRequest& q) {
        const std::optional<std::string> value = q.param(name);
        Answer a;
        a.headers.emplace_back("content-type", "application/json");
        // A missing parameter or a value not listed gets `other`, which is {} when the entry has
        // no "body".
        a.body = (value && byValue.contains(*value) ? byValue[*value] : other).dump();
        return a;
      });
      continue;
    }
    route.status(r.value("status", 200));
    // Headers are set before the body, so a "content-type" listed here comes first and wins over
    // the default that body() or json() appends.
    if (r.contains("headers"))
      for (const auto& [k, v] : r["headers"].items()) route.header(k, v.get<std::string>());
    // "bodyFile" is looked up relative to the folder and wins over "body" when an entry has both.
    if (r.contains("bodyFile")) {
      std::string p = (fs::path(dir) / r["bodyFile"].get<std::string>()).string();
      route.file(p, contentTypeFor(p));
    } else if (r.contains("body")) {
      // A string is sent as plain text without quotes; any other value is sent as JSON.
      if (r["body"].is_string()) {
        route.body(r["body"].get<std::string>());
      } else {
        route.json(r["body"]);
      }
    }
    if (r.contains("delayMs")) route.delay(r["delayMs"].get<std::int64_t>());
  }
}

}  // namespace bl::fake
