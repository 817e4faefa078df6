/*
 * Carries the app's calls to its service, with retries, redirects, cookies, JSON decoding and
 * shared or cached reads. Most calls go through send, which counts and reports them, and exchange,
 * which does the network work; uploads and event streams use an HTTP client directly. getJson
 * tries memory, then the disk catalogue, then a request already under way, and only then starts
 * one. Memory and the requests under way belong to one session generation, which followSession
 * advances when the session token changes. Code that resumes after a co_await therefore checks
 * sameSession before it stores an answer.
 */
#include "core/api/api_client.h"

#include <glib.h>

#include <algorithm>
#include <cstdlib>

#include "base/async/clock.h"
#include "base/async/worker.h"
#include "base/log/log.h"
#include "core/account_pause.h"
#include "core/api/cookie_jar.h"
#include "core/api/reachability.h"
#include "core/edition.h"
#include "core/install_tags.h"
#include "core/service_host.h"
#include "core/telemetry/api_failure_report.h"
#include "core/version.h"

namespace bl {

namespace {

// Applies to connecting, to the response head and to reading the body separately, and again on
// each redirect, so a whole call may take longer than 20 s.
constexpr std::int64_t kStepMs = 20'000;
// An upload's answer comes only after the files have gone out, so its head is given five minutes.
constexpr std::int64_t kUploadHeadMs = 300'000;
constexpr std::int64_t kMemoryAgeMs = 120'000;
constexpr std::size_t kMemoryEntries = 64;
// Hops 0 to 4 follow a redirect and hop 5 stops, so at most six requests go out in one attempt. A
// redirect still standing then is treated as the answer and ends in an ApiException.
constexpr int kMaxRedirects = 5;

std::shared_ptr<ApiClient> g_api;
// Counts the send calls in progress. Uploads and event streams don't pass through send and are not
// in it.
std::size_t g_underWay = 0;

// With no reserved characters let through, "a&b=c" becomes "a%26b%3Dc", so a value can't break the
// query apart. Non-ASCII bytes are escaped as well.
std::string escape(const std::string& s) {
  gchar* e = g_uri_escape_string(s.c_str(), nullptr, FALSE);
  std::string out(e);
  g_free(e);
  return out;
}

// Host and port, lower case: what "our host" is compared by.
std::optional<std::string> hostOf(const std::string& url) {
  // A URL without a port yields -1 in its place, so it equals only another URL that names none.
  // One that doesn't parse, or has no host, gives none and so never counts as ours.
  GUri* u = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!u) return std::nullopt;
  std::optional<std::string> host;
  if (g_uri_get_host(u)) {
    gchar* lower = g_ascii_strdown(g_uri_get_host(u), -1);
    host = std::string(lower) + ":" + std::to_string(g_uri_get_port(u));
    g_free(lower);
  }
  g_uri_unref(u);
  return host;
}

std::string pathOf(const std::string& url) {
  GUri* u = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!u) return {};
  std::string p = g_uri_get_path(u);
  g_uri_unref(u);
  return p;
}

// Replaces byte sequences that are not valid UTF-8, so that one broken character doesn't reach the
// JSON parser or an error text.
std::string validText(const std::string& bytes) {
  gchar* v = g_utf8_make_valid(bytes.c_str(), gssize(bytes.size()));
  std::string out(v);
  g_free(v);
  return out;
}

void setHeader(platform::Headers& headers, std::string name, std::string value) {
  // Header names ignore case, so an earlier "Accept" is removed before "accept" is added. One
  // value per name remains, and the last one set wins.
  std::erase_if(headers, [&](const auto& h) { return g_ascii_strcasecmp(h.first.c_str(), name.c_str()) == 0; });
  headers.emplace_back(std::move(name), std::move(value));
}

// _errorMessage: the first of "message", "error", "code" that is present and
// not null, when it is a non-empty text.
std::optional<std::string> errorMessage(const std::string& body) {
  auto j = base::parseJson(body);
  if (!j || !j->is_object()) return std::nullopt;
  for (const char* field : {"message", "error", "code"}) {
    const base::Json* v = base::member(*j, field);
    if (!v || v->is_null()) continue;
    if (v->is_string() && !v->get_ref<const std::string&>().empty()) return v->get<std::string>();
    // A field that is present but empty or not text ends the search. An empty "message" beside a
    // filled "error" gives none, and errorAnswer falls back to a text such as "HTTP 400".
    return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> errorField(const std::string& body, const char* field) {
  auto j = base::parseJson(body);
  if (!j || !j->is_object()) return std::nullopt;
  auto v = base::readString(*j, field);
  if (v && v->empty()) return std::nullopt;
  return v;
}

// Takes whole seconds only: " 120 " gives 120, while a negative number, "12x" or the HTTP date
// form gives none.
std::optional<std::int64_t> retryAfterOf(const platform::Response& r) {
  auto h = r.header("retry-after");
  if (!h) return std::nullopt;
  std::string t = *h;
  g_strstrip(t.data());
  // g_strstrip trims inside the buffer and leaves the string's size as it was; assigning from the
  // C string cuts it at the new end.
  t = t.c_str();
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  long long v = std::strtoll(t.c_str(), &end, 10);
  if (*end != '\0' || v < 0) return std::nullopt;
  return v;
}

// Other 3xx statuses, such as 304, are not followed and end up as errors in exchange.
bool isRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

const char* ApiClient::userAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0 Safari/537.36";

ApiClient& ApiClient::instance() {
  // Held by shared_ptr because running calls keep the client alive through shared_from_this, even
  // after resetForTest has let go of it.
  if (!g_api) g_api = std::shared_ptr<ApiClient>(new ApiClient());
  return *g_api;
}

std::size_t ApiClient::exchangesUnderWay() { return g_underWay; }

void ApiClient::resetForTest() {
  if (g_api) g_api->retire();
  g_api.reset();
  partyCode.reset();
  freeEpisodeClaim = false;
}

ApiClient::ApiClient() {
  _origin = siteRoot();
  _basePath = "/svc";
  _base = _origin + _basePath;
  _appValue = std::string("linux/") + kAppVersion;
  _http = newClient();
}

void ApiClient::retire() {
  // Set before the abort, so an exchange woken by it finds the flag and doesn't start another try.
  _retired = true;
  _inFlight.clear();
  _http->abortAll();
}

std::unique_ptr<platform::HttpClient> ApiClient::newClient() const {
  // Redirects are followed here, so that cookies never go to another host.
  return std::make_unique<platform::HttpClient>(
      platform::ClientOptions{.userAgent = userAgent, .idleTimeoutMs = 5000, .followRedirects = false});
}

bool ApiClient::isOurApi(const std::string& url) {
  // An address under the site root itself is ours without parsing it (every call's own).
  const std::string root = siteRoot();
  // The slash after the root matters: without that test a longer host name that merely begins like
  // ours would pass, and would be sent the session cookies.
  if (url.size() > root.size() && url[root.size()] == '/' && url.compare(0, root.size(), root) == 0) return true;
  auto host = hostOf(url);
  return host && host == hostOf(root);
}

std::optional<std::string> ApiClient::cookiesFor() { return CookieJar::instance().header(); }

std::string ApiClient::uri(const std::string& path, const std::optional<QueryMap>& query) const {
  std::string url = _base + path;
  if (query && !query->empty()) {
    // A given query replaces the one in the path: "/a?x=1" with y=2 gives "/a?y=2". With none
    // given, or an empty one, the path keeps its own. The result also serves as the cache key, so
    // forgetAnswer needs the same path and query as the read.
    if (auto q = url.find('?'); q != std::string::npos) url.resize(q);
    std::string qs;
    for (const auto& [k, v] : *query) {
      if (!qs.empty()) qs += '&';
      qs += escape(k) + "=" + escape(v);
    }
    url += "?" + qs;
  }
  return url;
}

std::string ApiClient::apiPath(const std::string& url) const {
  std::string p = pathOf(url);
  // "/svc/api/me" becomes "/api/me", and the bare base path becomes "/". A URL that can't be
  // parsed is also reported as "/".
  if (p.rfind(_basePath, 0) == 0) p = p.substr(_basePath.size());
  return p.empty() ? "/" : p;
}

platform::Headers ApiClient::identityHeaders(bool withEdition) const {
  platform::Headers h;
  setHeader(h, "X-Brisalune-App", _appValue);
  if (withEdition && AppEdition::amharic) {
    setHeader(h, "X-Brisalune-Edition", "amharic");
    if (const auto& tag = AppSource::tag(); tag && !tag->empty()) setHeader(h, "X-Brisalune-Source", *tag);
  }
  setHeader(h, "Origin", _origin);
  setHeader(h, "referer", _origin + "/");
  return h;
}

// ---- the exchange

base::Task<ApiClient::Answer> ApiClient::send(std::string method, std::string url, SendOptions options) {
  std::optional<std::string> requestId;
  if (isOurApi(url)) requestId = ApiFailureReport::newRequestId();
  const std::int64_t started = base::clock().nowMs();
  // Carries the last HTTP status out of exchange, which would be lost when that ends by throwing.
  // The failure report needs it in both cases.
  auto probe = std::make_shared<Probe>();
  const std::string route = apiPath(url);
  const auto self = shared_from_this();
  ++g_underWay;
  struct Done {
    // Runs on return and on throw alike, so the count can't stay raised after a failed call.
    ~Done() { --g_underWay; }
  } done;
  try {
    auto call = exchange(method, url, std::move(options), requestId, probe);
    Answer a = co_await call;
    ApiFailureReport::finished({probe->status, method, base::clock().nowMs() - started, route, requestId, nullptr});
    co_return a;
  } catch (const ApiException&) {
    ApiFailureReport::finished(
        {probe->status, method, base::clock().nowMs() - started, route, requestId, std::current_exception()});
    throw;
  }
}

base::Task<ApiClient::Answer> ApiClient::exchange(std::string method, std::string url, SendOptions options,
                                                  std::optional<std::string> requestId, std::shared_ptr<Probe> probe) {
  // With retries there are up to three tries, after waits of 400 and 800 ms.
  const int tries = options.retry ? 3 : 1;
  const bool isWrite = method != "GET";
  std::exception_ptr last;
  // Stays true once any try got a response, whatever its status, so a later connection failure in
  // the same call doesn't mark the service unreachable.
  bool answered = false;
  bool freshClient = false;

  for (int attempt = 1; attempt <= tries; ++attempt) {
    std::unique_ptr<platform::HttpClient> fresh;
    // After an I/O failure the next try gets a client of its own, and so new connections rather
    // than one from the pool that may be dead. It is declared outside the try block so that it
    // outlives the response read through it.
    if (freshClient) fresh = newClient();
    platform::HttpClient& client = fresh ? *fresh : *_http;
    bool mayRetry = true;
    try {
      // Rebuilt for each try, so partyCode and freeEpisodeClaim are read as they are now. The
      // caller's headers go in first, which lets the accept and identity headers replace them.
      platform::Headers headers = options.headers;
      setHeader(headers, "accept", "application/json");
      for (auto& [k, v] : identityHeaders(true)) setHeader(headers, k, v);
      if (partyCode && url.find("/api/premium/stream") != std::string::npos)
        setHeader(headers, "X-BL-Party", *partyCode);
      if (freeEpisodeClaim && url.find("/api/premium/stream") != std::string::npos) {
        setHeader(headers, "X-BL-Free-Episode", "1");
      }
      if (requestId) setHeader(headers, "X-Request-ID", *requestId);

      std::string target = url;
      std::string currentMethod = method;
      std::optional<base::Json> body = options.body;
      platform::Response response;
      for (int hop = 0;; ++hop) {
        // The cookie is added to a copy for this hop alone; in the shared list it would travel on
        // to the redirect's next host.
        platform::Headers sent = headers;
        // Read before the request goes out. If the session changes while it is under way, the
        // cookies in the late answer are dropped and can't bring the old session back.
        const std::int64_t jarGeneration = CookieJar::instance().sessionGeneration();
        // The session cookies go to our own hosts only, also after a redirect.
        const bool ours = isOurApi(target);
        if (ours) {
          if (auto cookie = CookieJar::instance().header()) setHeader(sent, "cookie", *cookie);
        }
        platform::Request req{.method = currentMethod, .url = target, .headers = sent};
        if (body) req.body = platform::Body::bytes(base::dumpJson(*body), "application/json; charset=utf-8");
        req.limits = {.connectMs = kStepMs, .headMs = kStepMs};
        auto call = client.send(std::move(req));
        response = co_await call;
        probe->status = response.status();
        answered = true;
        Reachability::instance().reached();
        if (ours && CookieJar::instance().sessionGeneration() == jarGeneration) {
          auto cookies = platform::headerValues(response.headers(), "set-cookie");
          if (!cookies.empty()) CookieJar::instance().store(cookies);
        }
        auto location = response.header("location");
        if (!isRedirect(response.status()) || !location || hop >= kMaxRedirects) break;
        GUri* baseUri = g_uri_parse(target.c_str(), G_URI_FLAGS_NONE, nullptr);
        // A relative Location is resolved against the address just asked, which after the first
        // hop is no longer the original one. If it can't be resolved, the redirect itself stands
        // as the answer.
        GUri* next = baseUri ? g_uri_parse_relative(baseUri, location->c_str(), G_URI_FLAGS_NONE, nullptr) : nullptr;
        if (baseUri) g_uri_unref(baseUri);
        if (!next) break;
        gchar* s = g_uri_to_string(next);
        target = s;
        g_free(s);
        g_uri_unref(next);
        // Reads off the redirect's body before the response is replaced, so its connection can
        // serve the next hop.
        co_await response.drain();
        // A 303 always continues as GET without a body, and 301 and 302 do so for POST. 307 and
        // 308 repeat the method and body, which is why the body is serialised anew on each hop.
        if (response.status() == 303 ||
            ((response.status() == 301 || response.status() == 302) && currentMethod == "POST")) {
          currentMethod = "GET";
          body.reset();
        }
      }

      std::string bytes = co_await response.readAll(kStepMs, kMaxBodyBytes);
      const int status = response.status();
      if (status >= 200 && status < 300) {
        if (options.text) co_return Answer{std::nullopt, validText(bytes)};
        // Compares the raw bytes, so an unchanged answer costs no parse.
        if (options.skipDecode && options.skipDecode(bytes)) co_return Answer{.skipped = true};
        std::shared_ptr<const std::string> kept;
        // Copied here because the next step moves the bytes into decode.
        if (options.keepBody) kept = std::make_shared<const std::string>(bytes);
        auto call = decode(std::move(bytes));
        Decoded decoded = co_await call;
        co_return Answer{std::move(decoded), std::nullopt, std::move(kept)};
      }
      // Final at once: a 404 leaves on the first try, through the handler below that rethrows
      // statuses under 500. A 503 goes on to the retry.
      if (status < 500) throw errorAnswer(status, bytes, response);
      // A write that reached the service is never sent again.
      mayRetry = !isWrite;
      last = std::make_exception_ptr(ApiException("HTTP " + std::to_string(status), {.status = status}));
    } catch (const ApiException& e) {
      if (!e.status() || *e.status() < 500) throw;
      last = std::current_exception();
      mayRetry = !isWrite;
    } catch (const platform::HttpError& e) {
      last = std::current_exception();
      freshClient = e.isIo();
      // A read may be repeated after any transport failure, a write only when it is certain that
      // the service never received it.
      mayRetry = !isWrite || !e.mayHaveReachedPeer();
    } catch (const std::exception&) {
      last = std::current_exception();
      // A body that fails to parse ends here too. A GET is asked again; a write has already been
      // answered, so it is not.
      mayRetry = !isWrite;
    }
    // C++ doesn't allow co_await inside a handler, so the handlers only note last and mayRetry,
    // and the wait happens here.
    if (attempt < tries && mayRetry && !_retired) {
      co_await base::delay(400 * attempt);
      continue;
    }
    break;
  }

  // A single-try call passes its ApiException on unchanged, status included. With retries, a last
  // 503 leaves as a "Network error" that carries a failure kind and no status.
  if (!options.retry) {
    try {
      std::rethrow_exception(last);
    } catch (const ApiException&) {
      throw;
    } catch (...) {
    }
  }
  const ApiFailure kind = apiFailureOf(last);
  if (kind == ApiFailure::offline && options.retry && !answered) Reachability::instance().unreachable();
  throw ApiException("Network error: " + errorText(last), {.failure = kind});
}

ApiException ApiClient::errorAnswer(int status, const std::string& bytes, const platform::Response& response) {
  const std::string body = validText(bytes);
  // heard also remembers and announces the pause, so the notice appears whichever call was
  // refused. A 403 with any other body is an ordinary error.
  if (status == 403 && AccountPauses::heard(body)) {
    return ApiException("Streaming is paused on your account.", {.status = status, .code = "restricted"});
  }
  std::string message = errorMessage(body).value_or("HTTP " + std::to_string(status));
  return ApiException(message, {.status = status,
                                .code = errorField(body, "code"),
                                .party = errorField(body, "party"),
                                .retryAfterSeconds = retryAfterOf(response)});
}

base::Task<Decoded> ApiClient::decode(std::string body) {
  // An empty body, as with 204, is an answer without a value, not a parse error.
  if (body.empty()) co_return std::nullopt;
  if (body.size() < kWorkerDecodeBytes) co_return base::parseJsonOrThrow(validText(body));
  // Large bodies are cleaned and parsed on a worker to keep this thread free. The text is moved
  // into the job, which then owns it.
  auto parse = [text = std::move(body)] { return base::parseJsonOrThrow(validText(text)); };
  auto parsing = base::onWorker(std::move(parse));
  co_return co_await parsing;
}

base::Task<Decoded> ApiClient::decodeStored(std::string text) {
  if (text.size() < kWorkerDecodeBytes) co_return base::parseJsonOrThrow(text);
  auto parse = [t = std::move(text)] { return base::parseJsonOrThrow(t); };
  auto parsing = base::onWorker(std::move(parse));
  co_return co_await parsing;
}

// ---- caches

void ApiClient::followSession() {
  auto token = CookieJar::instance().sessionToken();
  if (token == _sessionSeen) return;
  // Only going from a token to none clears the disk catalogue. A first token, or one replaced by
  // another, drops just memory and the shared requests.
  const bool signedOut = _sessionSeen.has_value() && !token.has_value();
  _sessionSeen = token;
  forgetSession();
  if (signedOut) base::spawn(CatalogueCache::instance().clear());
}

bool ApiClient::sameSession(std::int64_t generation) {
  // Looks at the cookie jar first, so a change that nobody has noticed yet counts. A caller that
  // saved generation 4 gets false once the new token has made it 5.
  followSession();
  return _sessionGeneration == generation;
}

void ApiClient::forgetSession() {
  ++_sessionGeneration;
  _memory.clear();
  // The requests themselves run on, and their readers, who hold the flight, still get its answer.
  // Later reads no longer join them, and the raised generation keeps their answers out of the
  // caches.
  _inFlight.clear();
}

void ApiClient::clearCache() {
  _memory.clear();
  CatalogueCache::instance().suppressHeld();
}

void ApiClient::forgetStreamAnswers() {
  std::erase_if(_memory, [](const auto& e) { return e.first.find("/api/premium/stream") != std::string::npos; });
  // Requests under way are taken off as well, so the next read asks anew instead of joining one
  // sent earlier.
  std::erase_if(_inFlight, [](const auto& e) { return e.first.find("/api/premium/stream") != std::string::npos; });
}

void ApiClient::forgetAnswer(const std::string& path, const std::optional<QueryMap>& query) {
  const std::string key = uri(path, query);
  std::erase_if(_memory, [&](const auto& e) { return e.first == key; });
  CatalogueCache::instance().forget(key);
}

std::optional<base::Json> ApiClient::memoryAnswer(const std::string& key) {
  for (const auto& [k, e] : _memory) {
    // An entry exactly 120,000 ms old is already too old. It stays in the list until it is
    // replaced, cleared or pushed out.
    if (k == key && base::clock().nowMs() - e.at < kMemoryAgeMs) return e.value;
  }
  return std::nullopt;
}

void ApiClient::remember(const std::string& key, base::Json value) {
  const std::int64_t now = base::clock().nowMs();
  for (auto& [k, e] : _memory) {
    if (k == key) {
      // Replaced where it stands, so a renewed entry keeps its place. With 64 entries held, the
      // one that was first added goes, even if it was renewed or read a moment ago.
      e = {std::move(value), now};
      return;
    }
  }
  if (_memory.size() >= kMemoryEntries) _memory.erase(_memory.begin());
  _memory.emplace_back(key, CacheEntry{std::move(value), now});
}

bool ApiClient::servesStale(const std::string& path, const std::optional<QueryMap>& query) {
  if (!CatalogueCache::holds(path, query)) return false;
  const std::string key = uri(path, query);
  // Memory is asked first, in getJson's order: a recent answer there would be served instead, and
  // that is not stale.
  if (memoryAnswer(key)) return false;
  auto& disk = CatalogueCache::instance();
  return disk.loaded() && disk.peek(key).has_value();
}

base::Task<Decoded> ApiClient::awaitFlight(std::shared_ptr<InFlight> flight) {
  // Counted before the wait, as skipDecode reads this number to see whether anyone else needs the
  // decoded value.
  ++flight->waiting;
  co_await flight->done.wait();
  // The last reader takes the answer; the others get copies.
  const bool last = --flight->waiting == 0;
  if (flight->error) std::rethrow_exception(flight->error);
  if (last) co_return std::move(flight->value);
  co_return flight->value;
}

std::shared_ptr<ApiClient::InFlight> ApiClient::startFlight(std::string path, std::string key, std::string url,
                                                            bool comparing, std::shared_ptr<const std::string> known) {
  auto flight = std::make_shared<InFlight>();
  flight->comparing = comparing;
  flight->known = std::move(known);
  // Entered before the request starts, so a read that comes in meanwhile joins it.
  _inFlight[key] = flight;
  const std::int64_t generation = _sessionGeneration;
  base::spawn(base::launch([this, self = shared_from_this(), flight, generation, path, key, url]() -> base::Task<void> {
    try {
      SendOptions options;
      options.keepBody = flight->comparing;
      if (flight->known) {
        // Left undecoded only while no other reader joined: they need the value.
        options.skipDecode = [f = flight.get()](const std::string& b) { return f->waiting <= 1 && b == *f->known; };
      }
      auto call = send("GET", url, std::move(options));
      Answer a = co_await call;
      if (a.skipped) {
        flight->unchanged = true;
        // What memory keeps may be older than this answer, which was not decoded: it goes.
        std::erase_if(_memory, [&](const auto& e) { return e.first == key; });
      } else if (a.json && sameSession(generation)) {
        // An answer from an earlier session is not stored, though the readers who asked for it
        // still receive it below.
        remember(key, *a.json);
        // path is set only when the disk cache holds this path and query.
        if (!path.empty()) {
          auto put = CatalogueCache::instance().put(key, *a.json);
          co_await put;
        }
      }
      flight->value = std::move(a.json);
      flight->body = std::move(a.body);
    } catch (...) {
      flight->error = std::current_exception();
    }
    // After forgetSession the key may belong to a newer flight, which must stay. Removal comes
    // before done is set, so nobody can join a flight whose value the last reader may move away.
    if (auto it = _inFlight.find(key); it != _inFlight.end() && it->second == flight) _inFlight.erase(it);
    flight->done.set();
  }));
  return flight;
}

base::Task<Decoded> ApiClient::fetchShared(std::string path, std::string key, std::string url) {
  auto flight = startFlight(std::move(path), key, std::move(url));
  co_return co_await awaitFlight(flight);
}

void ApiClient::revalidate(std::string path, std::string key, std::string url, bool again) {
  followSession();
  // A request for this key is already on its way and will store its own answer.
  if (_inFlight.count(key)) return;
  auto flight = std::make_shared<InFlight>();
  _inFlight[key] = flight;
  const std::int64_t generation = _sessionGeneration;
  base::spawn(
      base::launch([this, self = shared_from_this(), flight, generation, path, key, url, again]() -> base::Task<void> {
        try {
          auto call = send("GET", url, {});
          Answer a = co_await call;
          if (a.json && sameSession(generation)) {
            remember(key, *a.json);
            bool hadNone = false;
            // Looked up before put fills the entry. In the second round the catalogue may have
            // been emptied by a sign-out, so put has nothing to replace, yet the reader still
            // shows the old copy and must be told.
            if (again) hadNone = !CatalogueCache::instance().peek(key).has_value();
            auto call = CatalogueCache::instance().put(key, *a.json);
            const bool replaced = co_await call;
            if (replaced || (again && hadNone)) CatalogueUpdates::instance().announce(path);
          } else if (!again) {
            // The session changed, or the answer had no value, so it is asked once more. Its own
            // entry has to go first, or the nested call would see a request under way and return;
            // again being true stops a third round.
            if (auto it = _inFlight.find(key); it != _inFlight.end() && it->second == flight) _inFlight.erase(it);
            revalidate(path, key, url, true);
          }
          // A read that joined this one gets its answer.
          flight->value = std::move(a.json);
        } catch (...) {
          // The stale copy stays in use here; a read that joined sees the failure.
          flight->error = std::current_exception();
        }
        if (auto it = _inFlight.find(key); it != _inFlight.end() && it->second == flight) _inFlight.erase(it);
        flight->done.set();
      }));
}

// ---- operations

base::Task<Decoded> ApiClient::getJson(std::string path, GetOptions o) {
  const auto self = shared_from_this();
  const std::string url = uri(path, o.query);
  const std::string plainPath = path.substr(0, path.find('?'));
  // Sign-in calls and single-try reads bypass the caches and request sharing, so each gets an
  // answer of its own.
  if (!o.retry || path.rfind("/api/auth", 0) == 0) {
    auto call = send("GET", url, {.retry = o.retry});
    Answer a = co_await call;
    co_return a.json;
  }
  followSession();
  const std::string& key = url;
  if (!o.fresh) {
    if (auto m = memoryAnswer(key)) co_return *m;
  }
  const bool onDisk = CatalogueCache::holds(plainPath, o.query);
  // fresh passes over memory and disk, but such a read still joins a request already under way
  // further down.
  if (!o.fresh && onDisk) {
    auto& disk = CatalogueCache::instance();
    if (disk.loaded()) {
      if (auto stored = disk.peek(key)) {
        const std::int64_t generation = _sessionGeneration;
        try {
          auto call = decodeStored(*stored);
          Decoded copy = co_await call;
          // The session may have changed during the decoding. The copy is then dropped, and the
          // read goes on to the network.
          if (sameSession(generation)) {
            revalidate(plainPath, key, url);
            co_return copy;
          }
        } catch (const std::exception&) {
        }
      }
    } else {
      // Loads the catalogue for later reads; this one doesn't wait for it.
      base::spawn(disk.load());
    }
  }
  // Repeated because the decoding above may have suspended, and a flight of the former session
  // must not be joined.
  followSession();
  if (auto it = _inFlight.find(key); it != _inFlight.end()) {
    auto waiting = awaitFlight(it->second);
    co_return co_await waiting;
  }
  auto call = fetchShared(onDisk ? plainPath : std::string(), key, url);
  co_return co_await call;
}

base::Task<BodyAnswer> ApiClient::getJsonUnless(std::string path, std::shared_ptr<const std::string> known,
                                                std::optional<QueryMap> query) {
  const auto self = shared_from_this();
  const std::string url = uri(path, query);
  followSession();
  std::shared_ptr<InFlight> flight;
  if (auto it = _inFlight.find(url); it != _inFlight.end()) {
    // A flight begun by revalidate keeps no raw body, so a reader that joins it gets the JSON
    // without the body to compare next time.
    flight = it->second;
  } else {
    // The disk cache keeps what it holds decoded, so its paths are compared after decoding.
    const std::string plainPath = path.substr(0, path.find('?'));
    const bool onDisk = CatalogueCache::holds(plainPath, query);
    if (onDisk) known.reset();
    flight = startFlight(onDisk ? plainPath : std::string(), url, url, true, std::move(known));
  }
  auto waiting = awaitFlight(flight);
  Decoded value = co_await waiting;
  BodyAnswer answer;
  answer.unchanged = flight->unchanged;
  if (!answer.unchanged) {
    answer.json = std::move(value);
    answer.body = flight->body;
  }
  co_return answer;
}

base::Task<std::optional<std::string>> ApiClient::getText(std::string path, std::optional<QueryMap> query) {
  auto call = send("GET", uri(path, query), {.text = true});
  Answer a = co_await call;
  co_return a.text;
}

base::Task<Decoded> ApiClient::postJson(std::string path, std::optional<base::Json> body, bool retry) {
  // Done before sending, since the write may change what earlier reads returned. PUT, PATCH,
  // DELETE and uploads do the same.
  dropMemory();
  auto call = send("POST", uri(path), {.body = std::move(body), .retry = retry});
  Answer a = co_await call;
  co_return a.json;
}

base::Task<Decoded> ApiClient::postJsonRead(std::string path, base::Json body, std::optional<QueryMap> query,
                                            bool retry) {
  // For a POST that only asks something: remembered answers are kept, unlike in postJson.
  auto call = send("POST", uri(path, query), {.body = std::move(body), .retry = retry});
  Answer a = co_await call;
  co_return a.json;
}

base::Task<Decoded> ApiClient::postJsonQuiet(std::string path, base::Json body, platform::Headers headers) {
  // Tried once and leaves memory alone, so a failure reaches the caller without a second attempt.
  auto call = send("POST", uri(path), {.body = std::move(body), .headers = std::move(headers), .retry = false});
  Answer a = co_await call;
  co_return a.json;
}

base::Task<Decoded> ApiClient::putJson(std::string path, base::Json body) {
  dropMemory();
  auto call = send("PUT", uri(path), {.body = std::move(body)});
  Answer a = co_await call;
  co_return a.json;
}

base::Task<Decoded> ApiClient::patchJson(std::string path, base::Json body) {
  dropMemory();
  auto call = send("PATCH", uri(path), {.body = std::move(body)});
  Answer a = co_await call;
  co_return a.json;
}

base::Task<Decoded> ApiClient::del(std::string path) {
  dropMemory();
  auto call = send("DELETE", uri(path), {});
  Answer a = co_await call;
  co_return a.json;
}

base::Task<bool> ApiClient::ping() {
  try {
    auto call = send("GET", uri("/healthz"), {.retry = false, .text = true});
    co_await call;
    co_return true;
  } catch (const ApiException& e) {
    // Any HTTP status, even 500, proves the service answered. This relies on the single try, which
    // lets the status through.
    co_return e.status().has_value();
  } catch (...) {
    co_return false;
  }
}

base::Task<Decoded> ApiClient::postMultipart(std::string path, QueryMap fields, std::vector<UploadFile> files) {
  const auto self = shared_from_this();
  dropMemory();
  char boundary[64];
  std::snprintf(boundary, sizeof boundary, "----brisalune%llx", static_cast<unsigned long long>(g_get_real_time()));
  platform::Multipart m{.boundary = boundary};
  m.fields.assign(fields.begin(), fields.end());
  for (auto& f : files) {
    platform::FilePart part{.field = f.field, .filename = f.filename};
    if (!f.contentType.empty()) part.contentType = f.contentType;
    // A file without a path is sent from its bytes; otherwise only the path is handed on.
    if (f.path.empty()) {
      part.bytes = std::move(f.bytes);
    } else {
      part.path = f.path;
    }
    m.files.push_back(std::move(part));
  }
  const std::string url = uri(path);
  std::optional<std::string> requestId;
  if (isOurApi(url)) requestId = ApiFailureReport::newRequestId();
  const std::int64_t started = base::clock().nowMs();
  // Kept outside the try block so that a failure while reading the body is still reported with the
  // status already received.
  std::optional<int> lastStatus;
  const std::string route = apiPath(url);
  try {
    platform::Headers headers;
    setHeader(headers, "accept", "application/json");
    for (auto& [k, v] : identityHeaders(true)) setHeader(headers, k, v);
    if (requestId) setHeader(headers, "X-Request-ID", *requestId);
    const std::int64_t jarGeneration = CookieJar::instance().sessionGeneration();
    if (auto cookie = cookiesFor()) setHeader(headers, "cookie", *cookie);
    platform::Request req{.method = "POST", .url = url, .headers = headers};
    req.body = platform::Body::multipart(std::move(m));
    req.limits = {.headMs = kUploadHeadMs};
    auto call = _http->send(std::move(req));
    platform::Response response = co_await call;
    lastStatus = response.status();
    if (CookieJar::instance().sessionGeneration() == jarGeneration) {
      auto cookies = platform::headerValues(response.headers(), "set-cookie");
      if (!cookies.empty()) CookieJar::instance().store(cookies);
    }
    std::string bytes = co_await response.readAll(kStepMs, kMaxBodyBytes);
    const int status = response.status();
    // Redirects are not followed for uploads, so a 3xx counts as a failure here.
    if (status < 200 || status >= 300) {
      const std::string body = validText(bytes);
      if (status == 403 && AccountPauses::heard(body)) {
        throw ApiException("Streaming is paused on your account.", {.status = status, .code = "restricted"});
      }
      throw ApiException(errorMessage(body).value_or("HTTP " + std::to_string(status)), {.status = status});
    }
    auto decoding = decode(std::move(bytes));
    Decoded d = co_await decoding;
    ApiFailureReport::finished({lastStatus, "POST", base::clock().nowMs() - started, route, requestId, nullptr});
    co_return d;
  } catch (const ApiException&) {
    ApiFailureReport::finished(
        {lastStatus, "POST", base::clock().nowMs() - started, route, requestId, std::current_exception()});
    throw;
  } catch (...) {
    auto error = std::current_exception();
    // The report gets the error wrapped as an ApiException with its failure kind, while the caller
    // gets the original one.
    ApiFailureReport::finished({lastStatus, "POST", base::clock().nowMs() - started, route, requestId,
                                std::make_exception_ptr(ApiException("Network error: " + errorText(error),
                                                                     {.failure = apiFailureOf(error)}))});
    throw;
  }
}

base::Task<ApiStream> ApiClient::openStream(std::string path, std::optional<QueryMap> query) {
  // The stream has a client of its own, handed over with the response so that it lives as long as
  // the stream. The status isn't checked here, and there is neither retry nor failure report.
  std::shared_ptr<platform::HttpClient> client = newClient();
  platform::Headers headers;
  setHeader(headers, "accept", "text/event-stream");
  setHeader(headers, "cache-control", "no-cache");
  for (auto& [k, v] : identityHeaders(false)) setHeader(headers, k, v);
  if (auto cookie = cookiesFor()) setHeader(headers, "cookie", *cookie);
  platform::Request req{.method = "GET", .url = uri(path, query), .headers = headers};
  // Only the wait for the head is bounded, as the event stream itself may stay open indefinitely.
  req.limits = {.headMs = kStepMs};
  auto call = client->send(std::move(req));
  platform::Response r = co_await call;
  co_return ApiStream{std::move(client), std::move(r)};
}

}  // namespace bl
