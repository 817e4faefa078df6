/*
 * Sends HTTP requests through libsoup and hands the answers to coroutines on the main loop.
 * HttpClient::send fills a shared Response::State, waits for the head in HeadWait and returns a
 * Response whose next() pulls the body chunk by chunk; readAll, drain and fetch build on that.
 * Limits, cancel tokens, close() and abortAll() meet in State::force, which records the first
 * reason and cancels the exchange's GCancellable; State::failure turns that reason or a GError
 * into an HttpError. Multipart bodies with files on disk go another way, on a worker thread
 * through a separate session.
 */
#include "platform/http/http_client.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>
#include <coroutine>
#include <cstring>
#include <map>

#include "base/async/clock.h"
#include "base/async/worker.h"
#include "platform/glib/gio_call.h"
#include "platform/http/upload_send.h"
#include "platform/http/upload_stream.h"

namespace platform {

namespace {

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Names and file names inside Content-Disposition: a quote, CR or LF would end the
// value or the line early, so they are percent-encoded as browsers do.
std::string dispositionValue(std::string_view v) {
  std::string out;
  out.reserve(v.size());
  for (char c : v) {
    if (c == '"') {
      out += "%22";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out += c;
    }
  }
  return out;
}

// Six fixed characters and 24 random hex digits make 30, within the 70 that MIME allows a
// boundary. The 96 random bits are what keeps it from turning up inside a part.
std::string madeUpBoundary() {
  static const char* hex = "0123456789abcdef";
  std::string b = "----bl";
  for (int i = 0; i < 24; ++i) b += hex[g_random_int_range(0, 16)];
  return b;
}

std::string fieldHead(const std::string& boundary, const std::string& name) {
  return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + dispositionValue(name) + "\"\r\n\r\n";
}

// The content type is escaped like the names, so a CR or LF in it cannot begin another header
// line.
std::string fileHead(const std::string& boundary, const FilePart& f) {
  return "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + dispositionValue(f.field) +
         "\"; filename=\"" + dispositionValue(f.filename) + "\"\r\nContent-Type: " + dispositionValue(f.contentType) +
         "\r\n\r\n";
}

std::string errorText(const GError* e) { return e && e->message ? e->message : "unknown error"; }

// libsoup refuses a response head past its size limit with this message (in the
// reader's language): a peer that sends one is broken, not out of reach.
bool headTooLarge(const GError* e) {
  if (!e || !e->message) return false;
  constexpr const char* kTooBig = "Header too big";
  return std::strcmp(e->message, kTooBig) == 0 || std::strcmp(e->message, g_dgettext("libsoup-3.0", kTooBig)) == 0;
}

}  // namespace

// ---------------------------------------------------------------- headers, errors

std::optional<std::string> headerValue(const Headers& headers, std::string_view name) {
  for (const auto& [k, v] : headers)
    if (sameName(k, name)) return v;
  return std::nullopt;
}

std::vector<std::string> headerValues(const Headers& headers, std::string_view name) {
  std::vector<std::string> out;
  for (const auto& [k, v] : headers)
    if (sameName(k, name)) out.push_back(v);
  return out;
}

const char* failureName(HttpFailure kind) {
  switch (kind) {
    case HttpFailure::offline:
      return "offline";
    case HttpFailure::connectTimeout:
      return "connectTimeout";
    case HttpFailure::headTimeout:
      return "headTimeout";
    case HttpFailure::bodyIdleTimeout:
      return "bodyIdleTimeout";
    case HttpFailure::bodyTimeout:
      return "bodyTimeout";
    case HttpFailure::tls:
      return "tls";
    case HttpFailure::malformed:
      return "malformed";
    case HttpFailure::server:
      return "server";
    case HttpFailure::cancelled:
      return "cancelled";
  }
  return "unknown";
}

HttpError::HttpError(HttpFailure kind, std::string message, std::optional<int> status)
    : std::runtime_error(std::move(message)), _kind(kind), _status(status) {}

BodyTooLargeError::BodyTooLargeError(std::int64_t limit)
    : HttpError(HttpFailure::malformed, "body larger than " + std::to_string(limit) + " bytes"), _limit(limit) {}

bool HttpError::isTimeout() const {
  return _kind == HttpFailure::connectTimeout || _kind == HttpFailure::headTimeout ||
         _kind == HttpFailure::bodyIdleTimeout || _kind == HttpFailure::bodyTimeout;
}

// ---------------------------------------------------------------- cancel token

struct CancelToken::State {
  bool cancelled = false;
  // Ids start at 1 because onCancel returns 0 for a function that it ran at once and did not keep.
  std::uint64_t next = 1;
  std::map<std::uint64_t, std::function<void()>> fns;
};

CancelToken::CancelToken() : _s(std::make_shared<State>()) {}

void CancelToken::cancel() {
  auto s = _s;
  if (s->cancelled) return;
  // Set before the functions run, so a nested cancel() returns at once and a nested onCancel()
  // calls its function right away.
  s->cancelled = true;
  // Moved out first, so a function that calls remove() does not change the map being walked.
  auto fns = std::move(s->fns);
  for (auto& [id, fn] : fns) fn();
}

bool CancelToken::cancelled() const { return _s->cancelled; }

std::uint64_t CancelToken::onCancel(std::function<void()> fn) {
  if (_s->cancelled) {
    fn();
    return 0;
  }
  std::uint64_t id = _s->next++;
  _s->fns.emplace(id, std::move(fn));
  return id;
}

// Id 0, or an id already gone, erases nothing.
void CancelToken::remove(std::uint64_t id) { _s->fns.erase(id); }

// ---------------------------------------------------------------- bodies

Body Body::bytes(std::string data, std::string contentType) {
  Body b;
  b._kind = Kind::bytes;
  b._data = std::move(data);
  b._contentType = std::move(contentType);
  return b;
}

Body Body::text(std::string data, std::string contentType) { return bytes(std::move(data), std::move(contentType)); }

// ordered_json writes its keys in insertion order, the overload below in sorted order. dump()
// throws on a string that is not valid UTF-8.
Body Body::json(const nlohmann::ordered_json& value) { return bytes(value.dump(), "application/json; charset=utf-8"); }

Body Body::json(const nlohmann::json& value) { return bytes(value.dump(), "application/json; charset=utf-8"); }

Body Body::file(std::string path, std::string contentType) {
  Body b;
  b._kind = Kind::file;
  b._path = std::move(path);
  b._contentType = std::move(contentType);
  return b;
}

Body Body::multipart(Multipart m) {
  // The boundary must be settled before the content type is written, since the header and the
  // parts have to agree on it.
  if (m.boundary.empty()) m.boundary = madeUpBoundary();
  Body b;
  b._kind = Kind::multipart;
  b._contentType = "multipart/form-data; boundary=" + m.boundary;
  b._multipart = std::move(m);
  return b;
}

// Builds the whole body in memory, reading files in full; multipartStream lays out the same parts
// for sending. With boundary X and one field a=1 the lines are --X, the disposition, an empty one,
// 1, and the closing --X--. For a file, a path wins over bytes, and a part with neither is empty.
std::string multipartText(const Multipart& m) {
  std::string out;
  for (const auto& [name, value] : m.fields) out += fieldHead(m.boundary, name) + value + "\r\n";
  for (const auto& f : m.files) {
    out += fileHead(m.boundary, f);
    if (!f.path.empty()) {
      gchar* contents = nullptr;
      gsize len = 0;
      GError* err = nullptr;
      if (!g_file_get_contents(f.path.c_str(), &contents, &len, &err)) {
        std::string msg = errorText(err);
        g_clear_error(&err);
        throw std::runtime_error("cannot read " + f.path + ": " + msg);
      }
      out.append(contents, len);
      g_free(contents);
    } else if (f.bytes) {
      out += *f.bytes;
    }
    out += "\r\n";
  }
  out += "--" + m.boundary + "--\r\n";
  return out;
}

namespace {

// The multipart body as one stream: text parts from memory, files read in chunks
// as the socket takes them.
GInputStream* multipartStream(const Multipart& m, goffset* length) {
  std::vector<UploadPiece> pieces;
  // Joins text to the piece before it unless that one is a file, which a non-empty path marks. Two
  // fields and one file on disk thus give three pieces: text, file, text.
  auto addText = [&](std::string s) {
    if (!pieces.empty() && pieces.back().path.empty()) {
      pieces.back().text += s;
    } else {
      pieces.push_back({.text = std::move(s)});
    }
  };
  for (const auto& [name, value] : m.fields) addText(fieldHead(m.boundary, name) + value + "\r\n");
  for (const auto& f : m.files) {
    addText(fileHead(m.boundary, f));
    if (!f.path.empty()) {
      pieces.push_back({.path = f.path});
    } else if (f.bytes) {
      addText(*f.bytes);
    }
    addText("\r\n");
  }
  addText("--" + m.boundary + "--\r\n");
  // send declares the length stored here as the body's size, so it has to match the bytes that the
  // pieces yield.
  return UploadStream::create(std::move(pieces), length);
}

}  // namespace

// ---------------------------------------------------------------- exchange state

struct Response::State {
  // Moves forward only. failure() reads it to tell which limit a time-out reported by GIO belongs
  // to, and whether the request may have reached the peer.
  enum class Phase { connecting, head, body, done };

  SoupSession* session = nullptr;  // a reference
  SoupMessage* msg = nullptr;
  GInputStream* stream = nullptr;
  // Shared by the send, the body reads and the closing of the stream, so one cancel stops
  // whichever is under way.
  GCancellable* cancellable = g_cancellable_new();
  Phase phase = Phase::connecting;
  std::optional<HttpFailure> forced;  // why we cancelled, when we did
  base::Timer stepTimer;              // connect or head limit, then the body idle limit
  base::Timer totalTimer;             // readAll's overall limit
  Limits limits;
  std::size_t chunkBytes = 256 * 1024;
  std::int64_t received = 0;  // body bytes handed out
  std::optional<CancelToken> token;
  std::uint64_t tokenId = 0;
  bool ended = false;
  bool reading = false;
  // The send's wait for the head: ended by libsoup's answer or by a limit, whichever comes first.
  std::coroutine_handle<> headWaiter;
  GAsyncResult* headResult = nullptr;
  std::weak_ptr<State> self;  // set while the head is awaited
  bool onWorker = false;      // an upload sent by sendBlocking
  GRef<GInputStream> upload;  // its body
  UploadAnswer answer;        // its outcome

  int status = 0;
  std::string reason;
  Headers headers;
  std::string url;

  // Runs when the last shared_ptr goes. The timers, the token's function and the signal handlers
  // hold a raw pointer to this object, so they are taken off before the stream and the message are
  // let go.
  ~State() {
    if (headResult) g_object_unref(headResult);
    answer.clear();
    stepTimer.cancel();
    totalTimer.cancel();
    if (token && tokenId) token->remove(tokenId);
    if (msg) g_signal_handlers_disconnect_by_data(msg, this);
    if (stream) {
      if (!ended) {
        // A body left unread: cancel first so that closing drops the connection
        // instead of reading the rest of the body.
        g_cancellable_cancel(cancellable);
      }
      // GIO keeps its own references while the close is pending, so the stream and the cancellable
      // can be released right after.
      g_input_stream_close_async(stream, G_PRIORITY_DEFAULT, cancellable, nullptr, nullptr);
      g_object_unref(stream);
    }
    if (msg) g_object_unref(msg);
    g_object_unref(cancellable);
    if (session) g_object_unref(session);
  }

  void force(HttpFailure why);

  // Ends the connect limit and starts the head limit. Both the network event and wrote-headers
  // lead here: a reused connection has no connect events, so wrote-headers moves that one on. The
  // phase check lets just the first call through.
  void connected() {
    if (phase != Phase::connecting) return;
    phase = Phase::head;
    stepTimer.cancel();
    if (limits.headMs > 0) stepTimer = base::Timer::once(limits.headMs, [this] { force(HttpFailure::headTimeout); });
  }

  static void onNetworkEvent(SoupMessage*, GSocketClientEvent event, GIOStream*, gpointer self) {
    if (event == G_SOCKET_CLIENT_COMPLETE) static_cast<State*>(self)->connected();
  }
  static void onWroteHeaders(SoupMessage*, gpointer self) { static_cast<State*>(self)->connected(); }

  // Takes over err, which may be null, and frees it. A forced reason comes first, because a
  // cancelled exchange reports G_IO_ERROR_CANCELLED whatever the cause; then the error's domain
  // and code decide, and offline is what remains. Limits and cancels get a text of their own:
  // connectMs of 5000 gives "connectTimeout: connection not made within 5000 ms" and the address.
  HttpError failure(GError* err) {
    std::string text = errorText(err);
    HttpFailure kind = HttpFailure::offline;
    if (forced) {
      kind = *forced;
    } else if (headTooLarge(err) || (err && err->domain == UploadStream::errorQuark()) ||
               g_error_matches(err, G_IO_ERROR, G_IO_ERROR_MESSAGE_TOO_LARGE)) {
      kind = HttpFailure::malformed;
    } else if (g_error_matches(err, G_IO_ERROR, G_IO_ERROR_CANCELLED)) {
      kind = HttpFailure::cancelled;
    } else if (err && err->domain == G_TLS_ERROR) {
      kind = HttpFailure::tls;
    } else if (g_error_matches(err, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
      // No timer of ours fired here, so the phase tells which wait ran out.
      kind = phase == Phase::connecting ? HttpFailure::connectTimeout
             : phase == Phase::head     ? HttpFailure::headTimeout
                                        : HttpFailure::bodyIdleTimeout;
    }
    switch (kind) {
      case HttpFailure::connectTimeout:
        text = "connection not made within " + std::to_string(limits.connectMs) + " ms";
        break;
      case HttpFailure::headTimeout:
        text = "no response head within " + std::to_string(limits.headMs) + " ms";
        break;
      case HttpFailure::bodyIdleTimeout:
        text = "no body bytes for " + std::to_string(limits.bodyIdleMs) + " ms";
        break;
      case HttpFailure::bodyTimeout:
        text = "body not complete in time";
        break;
      case HttpFailure::cancelled:
        text = "cancelled";
        break;
      default:
        break;
    }
    g_clear_error(&err);
    HttpError e(kind, std::string(failureName(kind)) + ": " + text + " (" + url + ")");
    // Past connecting, the request may already have taken effect, which matters to a caller that
    // would repeat it.
    e.setMayHaveReachedPeer(phase != Phase::connecting);
    return e;
  }
};

// The first reason stays: when close() follows a head limit, the error still says headTimeout.
void Response::State::force(HttpFailure why) {
  if (!forced) forced = why;
  g_cancellable_cancel(cancellable);
  // A cancelled send has been seen to stay unanswered under load, so the wait for
  // the head ends on the next turn of the loop rather than on libsoup's word.
  if (!headWaiter) return;
  // The wait is resumed from the loop, not from here: force() can run inside a timer or a cancel()
  // call, and the resumed coroutine may let go of the very state this function works on.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer self) -> gboolean {
        // By now the state may be gone or libsoup may have answered, hence the weak pointer and
        // the second look at headWaiter. Emptying headWaiter before resuming ensures that the
        // coroutine is resumed once.
        auto s = static_cast<std::weak_ptr<State>*>(self)->lock();
        if (s && s->headWaiter) std::exchange(s->headWaiter, {}).resume();
        return G_SOURCE_REMOVE;
      },
      new std::weak_ptr<State>(self), [](gpointer self) { delete static_cast<std::weak_ptr<State>*>(self); });
}

// Awaits the head of s's message; the result, if libsoup gave one, is in s->headResult.
class HeadWait {
 public:
  explicit HeadWait(std::shared_ptr<Response::State> s) : _s(std::move(s)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) {
    _s->headWaiter = h;
    // Lets force(), which has just a raw this, make the weak pointer for its idle source.
    _s->self = _s;
    if (_s->onWorker) {
      sendOnWorker(_s);
      return;
    }
    // libsoup's answer and a limit's wake-up each resume the wait only while it is
    // still on, so whichever comes second finds nothing to do.
    soup_session_send_async(_s->session, _s->msg, G_PRIORITY_DEFAULT, _s->cancellable, &HeadWait::answered,
                            new std::weak_ptr<Response::State>(_s));
  }
  void await_resume() const noexcept {}

 private:
  // The exchange runs on a worker with its own references; a limit or a cancel reaches it
  // through the cancellable, and an answer that comes too late is dropped.
  static void sendOnWorker(const std::shared_ptr<Response::State>& s) {
    // With references of its own, the worker can go on using these objects after the State that
    // began the exchange has gone.
    struct Job {
      GRef<SoupSession> session;
      GRef<SoupMessage> msg;
      GRef<GInputStream> body;
      GRef<GCancellable> cancellable;
    };
    std::weak_ptr<Response::State> weak = s;
    // Shared by the loop's task and the worker; the task, on the loop, lets go last.
    auto job = std::make_shared<Job>(Job{GRef<SoupSession>::share(s->session), GRef<SoupMessage>::share(s->msg),
                                         GRef<GInputStream>::share(s->upload.get()),
                                         GRef<GCancellable>::share(s->cancellable)});
    // Runs apart from the awaiting coroutine, which a limit may resume while the worker is still
    // in its blocking call.
    base::spawn(base::launch([weak, job]() -> base::Task<> {
      auto sending = base::onWorker([weak, job] {
        // The function passed last is called off the loop, so it posts connected() there: the
        // state's phase and timers belong to the loop.
        return sendBlocking(job->session.get(), job->msg.get(), job->body.get(), job->cancellable.get(),
                            HttpClient::kFetchBytes, [weak] {
                              base::postToLoop([weak] {
                                if (auto s = weak.lock()) s->connected();
                              });
                            });
      });
      UploadAnswer answer = co_await sending;
      auto s = weak.lock();
      // An empty headWaiter means a limit ended the wait first. Nobody else will then take what
      // the answer holds, so it is cleared here.
      if (s && s->headWaiter) {
        s->answer = answer;
        std::exchange(s->headWaiter, {}).resume();
      } else {
        answer.clear();
      }
    }));
  }

  static void answered(GObject* session, GAsyncResult* result, gpointer self) {
    auto* weak = static_cast<std::weak_ptr<Response::State>*>(self);
    auto s = weak->lock();
    delete weak;
    if (s && s->headWaiter) {
      s->headResult = G_ASYNC_RESULT(g_object_ref(result));
      std::exchange(s->headWaiter, {}).resume();
      return;
    }
    // Too late: the exchange ended at its limit or went. The stream is dropped.
    if (GInputStream* late = soup_session_send_finish(SOUP_SESSION(session), result, nullptr)) g_object_unref(late);
  }

  std::shared_ptr<Response::State> _s;
};

Response::Response() = default;
Response::Response(std::shared_ptr<State> s) : _s(std::move(s)) {}
Response::Response(Response&&) noexcept = default;
Response& Response::operator=(Response&&) noexcept = default;
Response::~Response() = default;

namespace {
const std::string kEmpty;
const Headers kNoHeaders;
}  // namespace

int Response::status() const { return _s ? _s->status : 0; }
const std::string& Response::reason() const { return _s ? _s->reason : kEmpty; }
const Headers& Response::headers() const { return _s ? _s->headers : kNoHeaders; }
std::optional<std::string> Response::header(std::string_view name) const { return headerValue(headers(), name); }
const std::string& Response::url() const { return _s ? _s->url : kEmpty; }

// The length declared for the bytes as sent; nullopt for a chunked body or one that ends with the
// connection. A compressed body yields another number of bytes through next(), which is why the
// readers here use decodedLength().
std::optional<std::int64_t> Response::contentLength() const {
  if (!_s || !_s->msg) return std::nullopt;
  SoupMessageHeaders* h = soup_message_get_response_headers(_s->msg);
  if (soup_message_headers_get_encoding(h) != SOUP_ENCODING_CONTENT_LENGTH) return std::nullopt;
  return static_cast<std::int64_t>(soup_message_headers_get_content_length(h));
}

// Gives the next chunk, or nullopt at the end and on calls after it; a failed read throws and ends
// the body. The local shared_ptr keeps the state and its stream alive if the Response goes while
// the read is pending.
base::Task<std::optional<std::string>> Response::next() {
  std::shared_ptr<State> s = _s;
  if (!s || s->ended) co_return std::nullopt;
  if (s->forced) throw HttpError(*s->forced, std::string(failureName(*s->forced)) + " (" + s->url + ")");
  if (s->reading) throw std::logic_error("Response::next while another read is pending");
  s->reading = true;
  // Started afresh for each read, so it bounds the wait for one chunk and not the whole body;
  // readAll has totalTimer for that.
  if (s->limits.bodyIdleMs > 0) {
    State* raw = s.get();
    s->stepTimer = base::Timer::once(s->limits.bodyIdleMs, [raw] { raw->force(HttpFailure::bodyIdleTimeout); });
  }
  // A body of known length is read into a buffer of what is left of it (the end is told by a
  // small read), not a whole chunk's worth to clear and give back.
  std::size_t want = s->chunkBytes;
  // With chunks of 262144 bytes, 1000000 bytes left ask for 262144, 100000 left for 100000, and
  // 1000 left for 4096. The floor also gives the last read, with nothing left, room to find the
  // end.
  if (const std::optional<std::int64_t> len = decodedLength())
    want = std::min(want, std::size_t(std::max<std::int64_t>(*len - s->received, 4096)));
  // Lives in the coroutine's frame, so GIO can write into it while the task is suspended.
  std::string buf(want, '\0');
  GRef<GAsyncResult> res = co_await GioCall([&](GAsyncReadyCallback cb, gpointer data) {
    g_input_stream_read_async(s->stream, buf.data(), buf.size(), G_PRIORITY_DEFAULT, s->cancellable, cb, data);
  });
  GError* err = nullptr;
  gssize n = g_input_stream_read_finish(s->stream, res.get(), &err);
  s->reading = false;
  s->stepTimer.cancel();
  if (n < 0) {
    s->ended = true;
    s->phase = State::Phase::done;
    throw s->failure(err);
  }
  if (n == 0) {
    s->ended = true;
    s->phase = State::Phase::done;
    s->totalTimer.cancel();
    co_return std::nullopt;
  }
  buf.resize(static_cast<std::size_t>(n));
  s->received += n;
  co_return buf;
}

// The length the body will have once read: the declared one, unless a content
// coding changes it on the way. An answer to HEAD, a 1xx, 204 or 304 has no body
// whatever length it declares.
std::optional<std::int64_t> Response::decodedLength() const {
  if (!_s || !_s->msg) return std::nullopt;
  const int code = status();
  if (g_strcmp0(soup_message_get_method(_s->msg), "HEAD") == 0 || code < 200 || code == 204 || code == 304) {
    return std::nullopt;
  }
  auto coding = header("content-encoding");
  // A gzip answer that declares 500 bytes may unpack to 5000, so its length cannot size the reads
  // or the limit check.
  if (coding && g_ascii_strcasecmp(coding->c_str(), "identity") != 0) return std::nullopt;
  return contentLength();
}

// Collects the body through next(). A declared length above maxBytes fails before any read;
// otherwise the sum is checked before a chunk is added, so with a limit of 1000 and 900 bytes
// held, a chunk of 200 throws and is not appended. A totalMs of zero or less sets no limit.
base::Task<std::string> Response::readAll(std::int64_t totalMs, std::int64_t maxBytes) {
  std::shared_ptr<State> s = _s;
  std::string out;
  if (!s) co_return out;
  const std::optional<std::int64_t> len = decodedLength();
  if (len && *len > maxBytes) {
    close();
    throw BodyTooLargeError(maxBytes);
  }
  if (totalMs > 0) {
    State* raw = s.get();
    s->totalTimer = base::Timer::once(totalMs, [raw] { raw->force(HttpFailure::bodyTimeout); });
  }
  if (len && *len > 0) out.reserve(static_cast<std::size_t>(*len));
  while (auto chunk = co_await next()) {
    if (static_cast<std::int64_t>(out.size() + chunk->size()) > maxBytes) {
      s->totalTimer.cancel();
      close();
      throw BodyTooLargeError(maxBytes);
    }
    out += *chunk;
  }
  // next() stops this timer when it finds the end itself; this covers a body that had already
  // ended before readAll was called.
  s->totalTimer.cancel();
  co_return out;
}

// Reading to the end lets libsoup use the connection again; past maxBytes the exchange is closed
// instead. A failed read just ends the draining, with no error for the caller.
base::Task<void> Response::drain(std::int64_t maxBytes) {
  std::int64_t seen = 0;
  try {
    while (auto chunk = co_await next()) {
      seen += static_cast<std::int64_t>(chunk->size());
      if (seen > maxBytes) {
        close();
        co_return;
      }
    }
  } catch (const std::exception&) {
  }
}

// Cancels without waiting: a pending next(), or a later one, throws the recorded reason. Once the
// body has ended there is nothing to cancel.
void Response::close() {
  if (!_s || _s->ended) return;
  _s->force(HttpFailure::cancelled);
}

void Response::throwIfServerError() const {
  if (status() >= 500) throw HttpError(HttpFailure::server, "HTTP " + std::to_string(status()), status());
}

nlohmann::json FullResponse::json() const {
  if (body.empty()) return nullptr;
  try {
    return nlohmann::json::parse(body);
  } catch (const nlohmann::json::exception& e) {
    throw HttpError(HttpFailure::malformed, std::string("malformed: ") + e.what(), status);
  }
}

// ---------------------------------------------------------------- client

namespace {
// The session's own socket timeout is set to 0, which turns it off, so the limits come from
// State's timers.
SoupSession* newSession(const ClientOptions& options) {
  // libsoup counts idle time in whole seconds, so milliseconds are rounded up: 1 gives 1 and 1500
  // gives 2. Zero or less gives 0, which means idle connections are not timed out.
  guint idle = options.idleTimeoutMs <= 0
                   ? 0
                   : static_cast<guint>(std::max<std::int64_t>(1, (options.idleTimeoutMs + 999) / 1000));
  auto* session =
      SOUP_SESSION(g_object_new(SOUP_TYPE_SESSION, "idle-timeout", idle, "timeout", 0u, "max-conns",
                                options.maxConnections, "max-conns-per-host", options.maxConnectionsPerHost, nullptr));
  if (!options.userAgent.empty()) soup_session_set_user_agent(session, options.userAgent.c_str());
  if (!options.decompress) soup_session_remove_feature_by_type(session, SOUP_TYPE_CONTENT_DECODER);
  return session;
}
}  // namespace

struct HttpClient::Impl {
  SoupSession* session = nullptr;
  SoupSession* uploadSession = nullptr;  // made at the first upload of files
  std::vector<std::weak_ptr<Response::State>> live;

  SoupSession* uploads(const ClientOptions& options) {
    if (!uploadSession) uploadSession = newSession(options);
    return uploadSession;
  }

  void track(const std::shared_ptr<Response::State>& s) {
    // Entries whose state has gone are swept at each send, so the list does not grow with every
    // request made.
    std::erase_if(live, [](const auto& w) { return w.expired(); });
    live.push_back(s);
  }
};

HttpClient::HttpClient(ClientOptions options) : _options(std::move(options)), _impl(std::make_unique<Impl>()) {
  _impl->session = newSession(_options);
}

// A Response may outlive the client, since its state holds a session reference of its own. If its
// body was unfinished, its next read throws, as abortAll() has cancelled it.
HttpClient::~HttpClient() {
  abortAll();
  g_object_unref(_impl->session);
  if (_impl->uploadSession) g_object_unref(_impl->uploadSession);
}

void HttpClient::abortAll() {
  for (auto& w : _impl->live)
    if (auto s = w.lock(); s && !s->ended) s->force(HttpFailure::cancelled);
  _impl->live.clear();
  // The upload session is left out because a worker thread may be using it; its exchanges were
  // reached above through their cancellables.
  soup_session_abort(_impl->session);
}

// Returns once the head is in, with the body still unread. A malformed address, an unreadable
// single-file body or a token already cancelled throws before anything is sent, and ~State then
// frees whatever was set up. The cancel function and the connect timer are in place before
// HeadWait starts the exchange, so both cover it from its start.
base::Task<Response> HttpClient::send(const Request& req) {
  auto s = std::make_shared<Response::State>();
  s->session = SOUP_SESSION(g_object_ref(_impl->session));
  s->url = req.url;
  s->chunkBytes = std::max<std::size_t>(req.chunkBytes, 1024);
  s->limits = req.limits;
  // Zero takes the client's limit. A negative value stays and means no limit, since timers are
  // started just for values above zero.
  if (s->limits.connectMs == 0) s->limits.connectMs = _options.limits.connectMs;
  if (s->limits.headMs == 0) s->limits.headMs = _options.limits.headMs;
  if (s->limits.bodyIdleMs == 0) s->limits.bodyIdleMs = _options.limits.bodyIdleMs;

  GUri* uri = g_uri_parse(req.url.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
  if (!uri || !g_uri_get_host(uri) || !*g_uri_get_host(uri) ||
      (g_strcmp0(g_uri_get_scheme(uri), "http") != 0 && g_strcmp0(g_uri_get_scheme(uri), "https") != 0)) {
    if (uri) g_uri_unref(uri);
    throw HttpError(HttpFailure::malformed, "malformed address: " + req.url);
  }
  s->msg = soup_message_new_from_uri(req.method.c_str(), uri);
  g_uri_unref(uri);

  SoupMessageHeaders* out = soup_message_get_request_headers(s->msg);
  for (const auto& [name, value] : req.headers) soup_message_headers_replace(out, name.c_str(), value.c_str());
  // Both ends are inclusive: start 0 with end 99 asks for the first 100 bytes, and start 500
  // without an end gives "bytes=500-", the rest. Set after the caller's headers, so it replaces a
  // range given there.
  if (req.range) {
    std::string v = "bytes=" + std::to_string(req.range->start) + "-" +
                    (req.range->end ? std::to_string(*req.range->end) : std::string());
    soup_message_headers_replace(out, "range", v.c_str());
  }
  if (!req.followRedirects.value_or(_options.followRedirects)) soup_message_add_flags(s->msg, SOUP_MESSAGE_NO_REDIRECT);

  switch (req.body.kind()) {
    case Body::Kind::none:
      break;
    case Body::Kind::bytes: {
      GBytes* b = g_bytes_new(req.body.data().data(), req.body.data().size());
      soup_message_set_request_body_from_bytes(s->msg, req.body.contentType().c_str(), b);
      g_bytes_unref(b);
      break;
    }
    case Body::Kind::file: {
      GFile* file = g_file_new_for_path(req.body.path().c_str());
      GError* err = nullptr;
      GFileInputStream* fin = g_file_read(file, nullptr, &err);
      // The size is asked of the open stream rather than the path, so it belongs to the file that
      // will be read.
      GFileInfo* info =
          fin ? g_file_input_stream_query_info(fin, G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, &err) : nullptr;
      g_object_unref(file);
      if (!info) {
        std::string msg = errorText(err);
        g_clear_error(&err);
        if (fin) g_object_unref(fin);
        throw std::runtime_error("cannot read " + req.body.path() + ": " + msg);
      }
      soup_message_set_request_body(s->msg, req.body.contentType().c_str(), G_INPUT_STREAM(fin),
                                    static_cast<gssize>(g_file_info_get_size(info)));
      g_object_unref(info);
      g_object_unref(fin);
      break;
    }
    case Body::Kind::multipart: {
      goffset length = 0;
      GInputStream* in = multipartStream(req.body.parts(), &length);
      soup_message_set_request_body(s->msg, req.body.contentType().c_str(), in, static_cast<gssize>(length));
      auto body = GRef<GInputStream>::adopt(in);
      const auto& files = req.body.parts().files;
      if (std::any_of(files.begin(), files.end(), [](const FilePart& f) { return !f.path.empty(); })) {
        // Files from disk go on a worker (see upload_send.h), through a session of their own
        // that nothing aborts from this thread, on a connection that closes after. The worker
        // reads the whole answer before the head counts as come, so the head limit covers it.
        g_object_unref(s->session);
        s->session = SOUP_SESSION(g_object_ref(_impl->uploads(_options)));
        s->onWorker = true;
        s->upload = std::move(body);
        soup_message_headers_replace(out, "connection", "close");
      }
      break;
    }
  }

  if (req.cancel) {
    if (req.cancel->cancelled()) throw HttpError(HttpFailure::cancelled, "cancelled (" + req.url + ")");
    s->token = req.cancel;
    Response::State* raw = s.get();
    s->tokenId = s->token->onCancel([raw] { raw->force(HttpFailure::cancelled); });
  }

  // On a worker these signals would fire on its thread, away from the loop that owns the state;
  // sendBlocking reports the connection through its last argument instead.
  if (!s->onWorker) {
    g_signal_connect(s->msg, "network-event", G_CALLBACK(&Response::State::onNetworkEvent), s.get());
    g_signal_connect(s->msg, "wrote-headers", G_CALLBACK(&Response::State::onWroteHeaders), s.get());
  }
  if (s->limits.connectMs > 0) {
    Response::State* raw = s.get();
    s->stepTimer = base::Timer::once(s->limits.connectMs, [raw] { raw->force(HttpFailure::connectTimeout); });
  }
  _impl->track(s);

  // Resumes with libsoup's result, the worker's answer, or neither when a limit or a cancel ended
  // the wait.
  co_await HeadWait(s);
  GError* err = nullptr;
  if (s->headResult) {
    s->stream = soup_session_send_finish(s->session, s->headResult, &err);
    g_clear_object(&s->headResult);
  } else if (s->answer.body || s->answer.error) {
    // Emptied as they are taken, so that answer.clear() in ~State does not drop a stream that
    // s->stream now owns.
    s->stream = std::exchange(s->answer.body, nullptr);
    err = std::exchange(s->answer.error, nullptr);
  }
  s->stepTimer.cancel();
  // err is still null when a limit ended the wait; failure() then goes by the forced reason.
  if (!s->stream) {
    s->ended = true;
    throw s->failure(err);
  }
  if (s->forced) {
    // A limit fired just as the head arrived: the caller hears the limit.
    s->ended = true;
    throw s->failure(nullptr);
  }
  s->phase = Response::State::Phase::body;
  s->status = static_cast<int>(soup_message_get_status(s->msg));
  if (const char* r = soup_message_get_reason_phrase(s->msg)) s->reason = r;
  // After redirects the message holds the last address, which replaces the one asked for.
  if (GUri* final = soup_message_get_uri(s->msg)) {
    gchar* text = g_uri_to_string(final);
    s->url = text;
    g_free(text);
  }
  soup_message_headers_foreach(
      soup_message_get_response_headers(s->msg),
      [](const char* name, const char* value, gpointer data) {
        static_cast<Headers*>(data)->emplace_back(name, value);
      },
      &s->headers);
  co_return Response(std::move(s));
}

// bodyMs counts from the arrival of the head, not from the send. Error statuses come back like
// others, since neither send nor readAll throws on them; a caller that wants 5xx as an error
// checks the status itself.
base::Task<FullResponse> HttpClient::fetch(const Request& request, std::int64_t bodyMs, std::int64_t maxBytes) {
  Response r = co_await send(request);
  FullResponse out;
  out.body = co_await r.readAll(bodyMs, maxBytes);
  out.status = r.status();
  out.headers = r.headers();
  out.url = r.url();
  co_return out;
}

}  // namespace platform
