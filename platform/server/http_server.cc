/*
 * Serves HTTP on the loopback address through libsoup and lets a handler coroutine answer through
 * a ServerExchange. ServerAccess::request checks the Host, copies the request, pauses the message
 * and starts the handler; the exchange unpauses the message when there is something to send.
 * Signals from libsoup come back to count written bytes, wake a sleeping coroutine or end the
 * exchange. The phase goes from open, possibly through streaming, to done, `_gone` marks a lost
 * client, and `_open` keeps the exchange until it is forgotten. The fd-based sendFile takes the
 * socket from libsoup for the body and then hands the connection back.
 */
#include "platform/server/http_server.h"

#include <libsoup/soup.h>
#include <pthread.h>
#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>

#include "base/async/worker.h"
#include "base/log/log.h"
#include "platform/glib/gio_call.h"
#include "platform/server/send_file.h"

namespace platform {

namespace {

SoupServerMessage* M(void* p) { return static_cast<SoupServerMessage*>(p); }

std::string lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char above 127 can be, hence the cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Appends instead of replacing, so a name given twice goes out twice.
void setHeaders(SoupServerMessage* msg, const Headers& headers) {
  SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
  for (const auto& [k, v] : headers) {
    if (lower(k) == "content-length") continue;  // the body decides
    soup_message_headers_append(h, k.c_str(), v.c_str());
  }
}

// The socket under a stream the server gave up: its own streams wrap the
// connection they were made on ("base-iostream"), once for each time it took one
// back, so a connection that served many ranges is many wrappers deep.
GRef<GSocket> socketUnder(GIOStream* io) {
  while (io) {
    if (G_IS_SOCKET_CONNECTION(io))
      return GRef<GSocket>::share(g_socket_connection_get_socket(G_SOCKET_CONNECTION(io)));
    // Asking g_object_get for a property the class lacks would log a warning, so it is looked up
    // first. A stream with neither a socket nor a base gives an empty result.
    if (!g_object_class_find_property(G_OBJECT_GET_CLASS(io), "base-iostream")) break;
    GIOStream* base = nullptr;
    g_object_get(io, "base-iostream", &base, nullptr);
    if (base) g_object_unref(base);  // the wrapper holds it
    io = base;
  }
  return {};
}

// sendfile with SIGPIPE held back on this thread: a client gone is EPIPE, not a signal.
ssize_t sendQuietly(int out, int in, off_t* at, std::size_t n) {
  sigset_t pipe, old;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  // SIGPIPE from a write is raised on the writing thread, so blocking it on this thread is enough.
  pthread_sigmask(SIG_BLOCK, &pipe, &old);
  ssize_t r = ::sendfile(out, in, at, n);
  // Kept because the calls below may change errno, and the caller decides by it whether to retry,
  // wait or give up.
  const int err = errno;
  if (r < 0 && err == EPIPE) {
    const timespec none{};
    // The blocked signal is pending now. It is taken with a zero timeout before the old mask
    // returns, or it would be delivered at that moment.
    sigtimedwait(&pipe, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return r;
}

}  // namespace

bool isLoopbackHost(std::string_view host) {
  std::string h = lower(host);
  if (!h.empty() && h.front() == '[') {
    std::size_t close = h.find(']');
    if (close == std::string::npos) return false;
    std::string rest = h.substr(close + 1);
    // After the bracket may come nothing, or a colon followed by digits only.
    if (!rest.empty() && (rest[0] != ':' || rest.find_first_not_of("0123456789", 1) != std::string::npos)) return false;
    return h.substr(1, close - 1) == "::1";
  }
  // Has to come before the port is cut off: the last colon of a bare "::1" would be taken for a
  // port separator and leave ":".
  if (h == "::1") return true;
  std::size_t colon = h.rfind(':');
  if (colon != std::string::npos) {
    if (h.find_first_not_of("0123456789", colon + 1) != std::string::npos) return false;
    h.resize(colon);
  }
  return h == "127.0.0.1" || h == "localhost";
}

// With a repeated name the first one wins. "a" and "a=" both give an empty string; only a missing
// name gives none.
std::optional<std::string> ServerRequest::param(std::string_view name) const {
  for (const auto& [k, v] : params)
    if (k == name) return v;
  return std::nullopt;
}

namespace {
// Held while one of the server's own signals runs (on the main loop only): the listeners it
// resumes may close the server, which then must not disconnect under libsoup's feet.
struct InSignal {
  InSignal() { ++depth; }
  ~InSignal() { --depth; }
  InSignal(const InSignal&) = delete;
  InSignal& operator=(const InSignal&) = delete;
  // A count and not a flag, as one signal may run inside another and the inner one's end must not
  // clear the outer's mark.
  static inline int depth = 0;
};
}  // namespace

// Signal handlers with libsoup's exact signatures, reaching the private parts.
struct ServerAccess {
  static void wroteData(SoupServerMessage*, guint size, gpointer self) {
    InSignal inSignal;
    auto* ex = static_cast<ServerExchange*>(self);
    ex->_queued -= size;
    ex->_written += size;
    // Waking at half the mark, not just below it, gives the writer room for several chunks each
    // time it resumes.
    if (ex->_queued <= ex->_highWater / 2) ex->wake();
  }
  static void finished(SoupServerMessage*, gpointer self) {
    InSignal inSignal;
    auto* ex = static_cast<ServerExchange*>(self);
    // A message that finishes before the answer was completed was cut short, so it counts as a
    // lost client.
    if (ex->_state != ServerExchange::Phase::done) {
      ex->markGone();
    } else {
      // Forgotten before its listeners hear it: one that closes the server leaves it alone.
      std::shared_ptr<ServerExchange> keep = ex->_server ? ex->_server->forget(ex) : nullptr;
      // `keep` holds the exchange through this call, since `_open` may have been its last owner.
      ex->_ended.set();
    }
  }
  static void disconnected(SoupServerMessage*, gpointer self) {
    InSignal inSignal;
    static_cast<ServerExchange*>(self)->markGone();
  }

  // Sleeps until the exchange is woken (a signal, the socket, the client gone).
  static base::Task<void> nap(ServerExchange& ex) {
    if (!ex._drained) ex._drained = std::make_shared<base::Event>();
    // wake moves the event out of `_drained`, so the sleeper keeps its own reference. A wake says
    // nothing of its cause: callers must check their condition again.
    auto waitOn = ex._drained;
    co_await waitOn->wait();
  }

  // Answers with `length` bytes of fd from `offset`: libsoup writes the head, then the connection
  // is taken over and fed by sendfile. The caller must keep fd open until the task ends; it is not
  // closed here. Throws ClientGone when the connection is lost, logic_error when an answer had
  // begun, and runtime_error when the file ends early.
  static base::Task<void> sendFile(std::shared_ptr<ServerExchange> ex, int status, Headers headers, int fd,
                                   std::int64_t offset, std::int64_t length) {
    if (ex->_gone) throw ClientGone();
    if (ex->_state != ServerExchange::Phase::open) throw std::logic_error("sendFile after an answer began");
    // With no body to send, the connection stays with libsoup; a HEAD answer still declares the
    // length.
    if (ex->_request.method == "HEAD" || length <= 0) {
      ex->begin(status, std::move(headers), length);
      ex->finish();
      co_return;
    }
    SoupServerMessage* msg = M(ex->_msg);
    // The server writes the head; the connection is taken over once it has, on
    // a later turn of the loop than the signal that tells it.
    struct Head {
      bool written = false;
      // Weak, because the posted call may run after the exchange is gone.
      std::weak_ptr<ServerExchange> ex;
    };
    auto head = std::make_shared<Head>(Head{.ex = ex});
    // Serves as the signal's data and later as the key to disconnect it. The closure's destroy
    // function deletes it.
    auto* held = new std::shared_ptr<Head>(head);
    g_signal_connect_data(
        msg, "wrote-headers", G_CALLBACK(+[](SoupServerMessage*, gpointer data) {
          // The posted call gets its own copy of the pointer, as `held` may be deleted before it
          // runs.
          base::postToLoop([head = *static_cast<std::shared_ptr<Head>*>(data)] {
            head->written = true;
            if (auto ex = head->ex.lock()) ex->wake();
          });
        }),
        held, [](gpointer data, GClosure*) { delete static_cast<std::shared_ptr<Head>*>(data); },
        static_cast<GConnectFlags>(0));
    // Unpauses the message, so the handler above has to be connected first.
    ex->begin(status, std::move(headers), length);
    while (!ex->_gone && !head->written) co_await nap(*ex);
    if (ex->_gone) throw ClientGone();
    // Our handlers come off before the connection is taken, so what libsoup signals about this
    // message afterwards no longer reaches the exchange. The next line also frees `held`.
    g_signal_handlers_disconnect_by_data(msg, ex.get());
    g_signal_handlers_disconnect_matched(msg, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, held);
    // The socket and the addresses come from the message (the stream the server
    // gives up may be a wrapper around them), or for a connection handed back
    // before, from the stream itself.
    auto socket = GRef<GSocket>::share(soup_server_message_get_socket(msg));
    auto local = GRef<GSocketAddress>::share(soup_server_message_get_local_address(msg));
    auto remote = GRef<GSocketAddress>::share(soup_server_message_get_remote_address(msg));
    GIOStream* io = soup_server_message_steal_connection(msg);
    if (io && !socket) socket = socketUnder(io);
    if (!io || !socket) {
      if (io) {
        g_io_stream_close(io, nullptr, nullptr);  // the client hears the end, not silence
        g_object_unref(io);
      }
      ex->markGone();
      throw ClientGone();
    }
    // Adopts the reference that steal_connection gave away; it keeps `io` valid for the close or
    // the hand-back below.
    auto connection = GRef<GIOStream>::adopt(io);
    const int out = g_socket_get_fd(socket.get());
    std::int64_t sent = 0;
    bool ended = false;
    while (sent < length && !ex->_gone) {
      // sendfile advances this copy and leaves the descriptor's own position alone. With offset
      // 100 and 50 bytes sent, the next call reads from 150.
      off_t at = static_cast<off_t>(offset + sent);
      const ssize_t n =
          sendQuietly(out, fd, &at, static_cast<std::size_t>(std::min<std::int64_t>(length - sent, 1 << 30)));
      if (n > 0) {
        sent += n;
        ex->_written += n;
        continue;
      }
      // Zero means the end of the file, which is shorter than the length already declared.
      if (n == 0) {
        ended = true;
        break;
      }
      if (errno == EINTR) continue;
      // Other errors, such as EPIPE, leave the loop with sent < length and are reported as
      // ClientGone.
      if (errno != EAGAIN) break;
      // The socket is full: the loop runs until it takes more or the exchange ends.
      GSource* ready =
          g_socket_create_source(socket.get(), static_cast<GIOCondition>(G_IO_OUT | G_IO_ERR | G_IO_HUP), nullptr);
      GSocketSourceFunc onReady = [](GSocket*, GIOCondition, gpointer self) -> gboolean {
        static_cast<ServerExchange*>(self)->wake();
        return G_SOURCE_REMOVE;
      };
      // The raw pointer holds because this coroutine owns the exchange and destroys the source
      // before going on.
      g_source_set_callback(ready, G_SOURCE_FUNC(onReady), ex.get(), nullptr);
      g_source_attach(ready, g_main_context_get_thread_default());
      co_await nap(*ex);
      // Needed even though the callback removes itself: the nap may have ended for another reason,
      // with the source still attached.
      g_source_destroy(ready);
      g_source_unref(ready);
    }
    // The head has promised `length` bytes, so closing the connection is the only way left to show
    // the client that the body is incomplete.
    if (sent < length) {
      g_io_stream_close(io, nullptr, nullptr);
      ex->markGone();
      if (ended) throw std::runtime_error("the file ended " + std::to_string(length - sent) + " bytes early");
      throw ClientGone();
    }
    // Tells `run` that the answer is complete, so it adds neither a 500 nor a finish.
    ex->_state = ServerExchange::Phase::done;
    handBack(*ex, io, local.get(), remote.get());
    ex->_ended.set();
    if (ex->_server) ex->_server->forget(ex.get());
  }

  // The connection goes back to the server for the client's next request, unless
  // either side asked to close it after this answer.
  static void handBack(ServerExchange& ex, GIOStream* io, GSocketAddress* local, GSocketAddress* remote) {
    // Lowercased and searched as text, since the header may be a list such as "keep-alive, Close".
    const std::string asked = lower(ex._request.header("connection").value_or(""));
    HttpServer* server = ex._server;
    const bool keep = server && !server->_closed && server->_server && local && remote &&
                      asked.find("close") == std::string::npos &&
                      soup_server_message_get_http_version(M(ex._msg)) == SOUP_HTTP_1_1;
    g_autoptr(GError) err = nullptr;
    // If the server does not take the connection, control falls through and it is closed instead.
    if (keep && soup_server_accept_iostream(static_cast<SoupServer*>(server->_server), io, local, remote, &err)) return;
    g_io_stream_close(io, nullptr, nullptr);
  }

  // Runs one handler to its end and settles what it left undone. The handler is taken by value, so
  // the coroutine owns it even if the server gets another one or is destroyed meanwhile.
  static base::Task<void> run(Handler handler, std::shared_ptr<ServerExchange> ex) {
    try {
      co_await handler(ex);
    } catch (const ClientGone&) {
    } catch (const std::exception& e) {
      // The exception stops here: the client sees only a 500, or the end of an answer already
      // begun.
      base::debugLog("server", std::string("handler failed: ") + e.what());
    }
    if (ex->gone()) co_return;
    // Reached after a failure, but also when a handler returned without answering.
    if (ex->_state == ServerExchange::Phase::open) {
      ex->respond(500);
    } else if (ex->_state == ServerExchange::Phase::streaming) {
      ex->finish();
    }
  }

  static void request(SoupServer*, SoupServerMessage* msg, const char* path, GHashTable*, gpointer self) {
    InSignal inSignal;
    auto* server = static_cast<HttpServer*>(self);
    SoupMessageHeaders* in = soup_server_message_get_request_headers(msg);
    const char* host = soup_message_headers_get_one(in, "Host");
    // A request without a Host header is refused like one with a foreign host.
    if (!host || !isLoopbackHost(host)) {
      ++server->_refused;
      const int status = server->_options.foreignHostStatus;
      soup_server_message_set_status(msg, static_cast<guint>(status), nullptr);
      if (status == SOUP_STATUS_FORBIDDEN) {
        // The literal is not copied, as it lives for the whole program; 9 is its length.
        soup_server_message_set_response(msg, "text/plain", SOUP_MEMORY_STATIC, "forbidden", 9);
      } else {
        soup_server_message_set_response(msg, nullptr, SOUP_MEMORY_STATIC, nullptr, 0);
      }
      // The message was not paused, so libsoup sends this answer on return. No exchange is made,
      // and the request counts in `_refused` but not in `_seen`.
      return;
    }
    auto ex = std::shared_ptr<ServerExchange>(new ServerExchange());
    // The exchange's own reference, given back in its destructor.
    ex->_msg = g_object_ref(msg);
    ex->_server = server;
    ex->_highWater = server->_options.highWaterBytes;
    ServerRequest& r = ex->_request;
    r.method = soup_server_message_get_method(msg);
    GUri* uri = soup_server_message_get_uri(msg);
    r.path = g_uri_get_path(uri);
    if (const char* q = g_uri_get_query(uri)) {
      r.query = q;
      std::string_view rest = r.query;
      // Plus signs turn to spaces before the escapes are decoded, so "a+b%2Bc" becomes "a b+c". An
      // escape that cannot be decoded gives null, and the text is then kept with its percent
      // signs.
      auto decode = [](std::string_view v) {
        std::string plus(v);
        std::replace(plus.begin(), plus.end(), '+', ' ');
        gchar* d = g_uri_unescape_string(plus.c_str(), nullptr);
        std::string out = d ? d : plus;
        g_free(d);
        return out;
      };
      // Splits before decoding, so an encoded "&" or "=" stays inside its value. "a=1&&b" gives a
      // = "1" and b = "", and "x=1=2" gives x = "1=2".
      while (!rest.empty()) {
        std::size_t amp = rest.find('&');
        std::string_view part = rest.substr(0, amp);
        if (!part.empty()) {
          std::size_t eq = part.find('=');
          r.params.emplace_back(decode(part.substr(0, eq)),
                                eq == std::string_view::npos ? std::string() : decode(part.substr(eq + 1)));
        }
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
      }
    }
    (void)path;
    // Must come before Range is removed below: serveFile reads the range from this copy.
    soup_message_headers_foreach(
        in,
        [](const char* name, const char* value, gpointer data) {
          static_cast<Headers*>(data)->emplace_back(name, value);
        },
        &r.headers);
    // The server would turn a whole 200 answer into 206 by itself when a range
    // was asked for; ranges are the handler's to judge.
    soup_message_headers_remove(in, "Range");
    SoupMessageBody* body = soup_server_message_get_request_body(msg);
    if (body && body->length > 0) {
      GBytes* b = soup_message_body_flatten(body);
      gsize len = 0;
      const char* data = static_cast<const char*>(g_bytes_get_data(b, &len));
      // Assigned with its length, so zero bytes in the body are kept.
      r.body.assign(data, len);
      g_bytes_unref(b);
    }
    if (const char* remote = soup_server_message_get_remote_host(msg)) r.remoteHost = remote;

    // The three handlers hold a bare pointer to the exchange, which must disconnect them before it
    // dies.
    g_signal_connect(msg, "wrote-body-data", G_CALLBACK(&ServerAccess::wroteData), ex.get());
    g_signal_connect(msg, "finished", G_CALLBACK(&ServerAccess::finished), ex.get());
    g_signal_connect(msg, "disconnected", G_CALLBACK(&ServerAccess::disconnected), ex.get());
    // Keeps libsoup from answering when this callback returns; respond or begin unpauses it.
    soup_server_message_pause(msg);
    // Listed before the handler starts, so that forget finds the exchange however early it ends.
    server->_open.push_back(ex);
    ++server->_seen;
    if (!server->_handler) {
      ex->respond(404);
      return;
    }
    base::spawn(run(server->_handler, ex));
  }
};

// ---------------------------------------------------------------- exchange

ServerExchange::~ServerExchange() {
  if (_msg) {
    // The message may outlive this object, and its signals would then call into freed memory.
    g_signal_handlers_disconnect_by_data(_msg, this);
    g_object_unref(_msg);
  }
}

void ServerExchange::wake() {
  // The event is taken out before it is set: a resumed sleeper may put a new one in `_drained`,
  // which clearing afterwards would lose. With nobody asleep this does nothing.
  if (auto d = std::exchange(_drained, nullptr)) d->set();
}

// Acts only on the first call. `_gone` is set before the wake so that the sleeper sees it, and
// forget comes last because it may release the last owner: nothing may touch the exchange after
// it.
void ServerExchange::markGone() {
  if (_gone) return;
  _gone = true;
  wake();
  _ended.set();
  if (_server) _server->forget(this);
}

// Sends a whole answer at once. Does nothing when the client is gone or an answer has begun.
void ServerExchange::respond(int status, Headers headers, std::string body) {
  if (_gone || _state != Phase::open) return;
  SoupServerMessage* msg = M(_msg);
  soup_server_message_set_status(msg, static_cast<guint>(status), nullptr);
  setHeaders(msg, headers);
  SoupMessageBody* out = soup_server_message_get_response_body(msg);
  if (!body.empty()) {
    GBytes* b = g_bytes_new(body.data(), body.size());
    soup_message_body_append_bytes(out, b);
    g_bytes_unref(b);
  }
  soup_message_body_complete(out);
  _state = Phase::done;
  soup_server_message_unpause(msg);
}

// Starts a streamed answer; the body follows through write and finish. Without a length the body
// goes out in chunks, so its end can still be marked.
void ServerExchange::begin(int status, Headers headers, std::optional<std::int64_t> contentLength) {
  if (_gone || _state != Phase::open) return;
  SoupServerMessage* msg = M(_msg);
  soup_server_message_set_status(msg, static_cast<guint>(status), nullptr);
  setHeaders(msg, headers);
  SoupMessageHeaders* h = soup_server_message_get_response_headers(msg);
  if (contentLength) {
    soup_message_headers_set_content_length(h, *contentLength);
  } else {
    soup_message_headers_set_encoding(h, SOUP_ENCODING_CHUNKED);
  }
  // Lets libsoup release each piece once it is written, instead of holding the whole body until
  // the end.
  soup_message_body_set_accumulate(soup_server_message_get_response_body(msg), FALSE);
  _state = Phase::streaming;
  soup_server_message_unpause(msg);
}

base::Task<void> ServerExchange::write(std::string chunk) {
  if (_gone) throw ClientGone();
  if (_state != Phase::streaming) throw std::logic_error("write outside a streamed answer");
  if (!chunk.empty()) {
    SoupServerMessage* msg = M(_msg);
    // Counted when queued and taken off again in wroteData, so `_queued` is what libsoup has not
    // yet written.
    _queued += static_cast<std::int64_t>(chunk.size());
    // The bytes object owns this string, so the chunk is not copied again. Its data pointer is
    // taken after the move, since a short string keeps its text inside the object.
    auto* held = new std::string(std::move(chunk));
    GBytes* b = g_bytes_new_with_free_func(
        held->data(), held->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, held);
    soup_message_body_append_bytes(soup_server_message_get_response_body(msg), b);
    g_bytes_unref(b);
    soup_server_message_unpause(msg);
  }
  // Holds back a writer that is faster than its client. A chunk larger than the mark is still
  // queued whole; the wait comes after it.
  while (!_gone && _queued > _highWater) {
    if (!_drained) _drained = std::make_shared<base::Event>();
    auto waitOn = _drained;
    co_await waitOn->wait();
  }
  if (_gone) throw ClientGone();
}

base::Task<void> ServerExchange::flushed() {
  while (!_gone && _queued > 0) {
    auto waitOn = std::make_shared<base::Event>();
    _drained = waitOn;
    // wroteData wakes only below half the mark; ask for every write while flushing.
    std::int64_t mark = _highWater;
    // With the mark at 0, wroteData's test becomes `_queued` <= 0, so the sleeper resumes when the
    // queue is empty or the client is gone.
    _highWater = 0;
    co_await waitOn->wait();
    _highWater = mark;
  }
  if (_gone) throw ClientGone();
}

// Marks the end of the body, but queued bytes may still be on their way; `_ended` is set later, by
// the finished signal.
void ServerExchange::finish() {
  if (_gone || _state != Phase::streaming) return;
  SoupServerMessage* msg = M(_msg);
  soup_message_body_complete(soup_server_message_get_response_body(msg));
  _state = Phase::done;
  soup_server_message_unpause(msg);
}

void ServerExchange::drop(bool reset) {
  if (_gone) return;
  SoupServerMessage* msg = M(_msg);
  // Disconnected before the connection is taken, so the end is told through markGone below and not
  // by a signal in between.
  g_signal_handlers_disconnect_by_data(msg, this);
  GIOStream* io = soup_server_message_steal_connection(msg);
  if (io) {
    if (reset && G_IS_SOCKET_CONNECTION(io)) {
      GSocket* sock = g_socket_connection_get_socket(G_SOCKET_CONNECTION(io));
      // Lingering for zero seconds makes the close send a reset and discard unsent data, so it has
      // to be set before closing.
      struct linger l = {1, 0};
      setsockopt(g_socket_get_fd(sock), SOL_SOCKET, SO_LINGER, &l, sizeof l);
    }
    g_io_stream_close(io, nullptr, nullptr);
    g_object_unref(io);
  }
  // Last, as it may release the exchange.
  markGone();
}

// ---------------------------------------------------------------- server

HttpServer::HttpServer(ServerOptions options) : _options(options) {
  // raw-paths: the handler sees the path as sent, so "%2F" inside a path component stays one component.
  SoupServer* server = SOUP_SERVER(g_object_new(SOUP_TYPE_SERVER, "raw-paths", TRUE, nullptr));
  _server = server;
  // A null path takes requests for all paths. The handler holds a bare `this`, which is why close
  // removes it.
  soup_server_add_handler(server, nullptr, &ServerAccess::request, this, nullptr);
  g_autoptr(GError) err = nullptr;
  auto lo = GRef<GInetAddress>::adopt(g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4));
  auto addr = GRef<GSocketAddress>::adopt(g_inet_socket_address_new(lo.get(), static_cast<guint16>(_options.port)));
  if (!soup_server_listen(server, addr.get(), static_cast<SoupServerListenOptions>(0), &err)) {
    std::string msg = err ? err->message : "cannot listen";
    // The destructor does not run for a constructor that throws, so the server is released here.
    g_object_unref(server);
    _server = nullptr;
    throw std::runtime_error("loopback server: " + msg);
  }
  GSList* uris = soup_server_get_uris(server);
  // Read back from the listener, since port 0 lets the system choose one.
  if (uris) _port = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

HttpServer::~HttpServer() {
  close();
  // A handler's coroutine may keep an exchange longer than the server lives; null tells it there
  // is no list to leave.
  for (auto& ex : _open) ex->_server = nullptr;
  if (_server) g_object_unref(_server);
}

void HttpServer::handle(Handler handler) { _handler = std::move(handler); }

// Returns the list's ownership, so the caller decides how long the exchange lives on. An exchange
// no longer listed gives null.
std::shared_ptr<ServerExchange> HttpServer::forget(ServerExchange* ex) {
  auto it = std::find_if(_open.begin(), _open.end(), [ex](const auto& p) { return p.get() == ex; });
  if (it == _open.end()) return nullptr;
  std::shared_ptr<ServerExchange> found = std::move(*it);
  _open.erase(it);
  return found;
}

void HttpServer::dropAll(bool reset) {
  // Works on a copy: each drop leads through markGone to forget, which erases from `_open` during
  // the loop.
  auto open = _open;
  for (auto& ex : open) ex->drop(reset);
}

void HttpServer::close() {
  if (_closed || !_server) return;
  // Set before the drops, so a listener that calls close again returns at once and handBack gives
  // no connection back.
  _closed = true;
  auto* server = static_cast<SoupServer*>(_server);
  // A request arriving before the listener goes finds no handler of ours (libsoup answers 404).
  soup_server_remove_handler(server, nullptr);
  auto open = _open;
  for (auto& ex : open) ex->drop(false);
  if (InSignal::depth == 0) {
    soup_server_disconnect(server);
    return;
  }
  // Inside one of the server's own signals (a listener of an answer's end), disconnecting frees
  // what libsoup still uses: the listener goes on the next turn.
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer s) -> gboolean {
        // The idle source holds its own reference, so the SoupServer is still there if the
        // HttpServer was destroyed in between.
        soup_server_disconnect(static_cast<SoupServer*>(s));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(server), g_object_unref);
}

// ---------------------------------------------------------------- files

base::Task<void> sendFile(std::shared_ptr<ServerExchange> ex, int status, Headers headers, int fd, std::int64_t offset,
                          std::int64_t length) {
  return ServerAccess::sendFile(std::move(ex), status, std::move(headers), fd, offset, length);
}

// Answers with a file, whole or in the one range asked for, read in pieces and sent through write.
// A file that cannot be opened, for whatever reason, is a 404.
base::Task<void> serveFile(std::shared_ptr<ServerExchange> ex, std::string path, std::string contentType) {
  auto file = GRef<GFile>::adopt(g_file_new_for_path(path.c_str()));
  GError* err = nullptr;
  auto stream = GRef<GFileInputStream>::adopt(g_file_read(file.get(), nullptr, &err));
  if (!stream) {
    g_clear_error(&err);
    ex->respond(404);
    co_return;
  }
  GFileInputStream* in = stream.get();
  // Closes the file on each way out, including a ClientGone thrown by write. Declared after
  // `stream`, it runs before that reference is released.
  struct Closer {
    GFileInputStream* in;
    ~Closer() { g_input_stream_close(G_INPUT_STREAM(in), nullptr, nullptr); }
  } closer{in};
  auto info =
      GRef<GFileInfo>::adopt(g_file_input_stream_query_info(in, G_FILE_ATTRIBUTE_STANDARD_SIZE, nullptr, nullptr));
  // Read once from the open stream, so the range, the headers and the loop work with the same
  // number.
  std::int64_t size = info ? g_file_info_get_size(info.get()) : 0;

  std::optional<std::string> rangeHeader = ex->request().header("range");
  // The view points into `rangeHeader`, which must stay alive during the call.
  RangeAnswer range = resolveRange(rangeHeader ? std::optional<std::string_view>(*rangeHeader) : std::nullopt, size);
  Headers headers = {{"content-type", contentType}, {"accept-ranges", "bytes"}};
  if (range.kind == RangeAnswer::Kind::unsatisfiable) {
    headers.emplace_back("content-range", range.contentRange(size));
    ex->respond(416, headers);
    co_return;
  }
  // An empty file gives 0 to -1, so a length of 0: the read loop is skipped and finish follows.
  std::int64_t first = 0, last = size - 1;
  int status = 200;
  if (range.kind == RangeAnswer::Kind::partial) {
    first = range.first;
    last = range.last;
    status = 206;
    headers.emplace_back("content-range", range.contentRange(size));
  }
  std::int64_t length = last - first + 1;
  ex->begin(status, headers, length);
  if (ex->request().method == "HEAD") {
    ex->finish();
    co_return;
  }
  // The head has been handed over by now, so a failed seek can no longer become an error status,
  // only a dropped connection.
  if (first > 0 && !g_seekable_seek(G_SEEKABLE(in), first, G_SEEK_SET, nullptr, &err)) {
    g_clear_error(&err);
    ex->drop();
    co_return;
  }
  constexpr std::int64_t kChunk = 1024 * 1024;
  std::int64_t left = length;
  while (left > 0 && !ex->gone()) {
    // Never asks for more than is left, so a range ends exactly at `last`: 2.5 MiB is read as 1, 1
    // and 0.5 when the reads come back full.
    std::string buf(static_cast<std::size_t>(std::min(kChunk, left)), '\0');
    // `buf` lives in the coroutine's frame and is not touched until the read completes, as GIO
    // writes into it meanwhile.
    GRef<GAsyncResult> res = co_await GioCall([&](GAsyncReadyCallback cb, gpointer data) {
      g_input_stream_read_async(G_INPUT_STREAM(in), buf.data(), buf.size(), G_PRIORITY_DEFAULT, nullptr, cb, data);
    });
    gssize n = g_input_stream_read_finish(G_INPUT_STREAM(in), res.get(), &err);
    if (n <= 0) {
      // The file shrank or failed under us: the declared length can no longer be met.
      g_clear_error(&err);
      ex->drop();
      co_return;
    }
    // A read may return less than asked; the rest comes with the next turn.
    buf.resize(static_cast<std::size_t>(n));
    left -= n;
    // Waits while too much is queued, so a slow client also slows the reading and the file does
    // not pile up in memory.
    co_await ex->write(std::move(buf));
  }
  ex->finish();
}

}  // namespace platform
