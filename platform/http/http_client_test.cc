/*
 * Runs an HttpClient against servers on the loopback address and checks what it sends, what it
 * returns and which HttpFailure each fault is reported as. Ordinary routes come from a
 * FakeService, while small socket peers defined between the tests play the behaviour a proper
 * server would not show: a full accept queue, plain text where TLS is expected, a header without
 * end. Client, FakeService and GLib peers work on the main loop, so a request makes progress only
 * while base::runUntil or base::drainLoop turns it. Tests about time limits first wait until the
 * server holds the request, then advance a fake clock or cancel.
 */
#include "platform/http/http_client.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <libsoup/soup.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "base/async/worker.h"
#include "platform/server/http_server.h"
#include "testing/fake_service/fake_service.h"
#include "testing/net/refusing_port.h"

namespace platform {
namespace {

using bl::fake::FakeService;
using bl::fake::Route;

// Runs the request for at most 10000 ms and reduces its outcome to a kind. A request that succeeds
// records a failure and yields `server`, a kind no caller here expects, so the caller's own
// comparison fails too. Exceptions other than HttpError pass through to the test.
HttpFailure failureOf(base::Task<FullResponse> t) {
  try {
    base::runUntil(t, 10000);
  } catch (const HttpError& e) {
    return e.kind();
  }
  ADD_FAILURE() << "request did not fail";
  return HttpFailure::server;
}

TEST(HttpClient, SendsTheCallersHeadersAndKeepsNoCookieJar) {
  FakeService svc;
  svc.on("GET", "/svc/api/me")
      .header("set-cookie", "session=abc; Path=/; HttpOnly")
      .header("set-cookie", "theme=dark; Path=/")
      .json({{"id", 7}});
  HttpClient client({.userAgent = "Agent/1.0"});
  // "accept" is given twice in different case, so the request also shows that a later header
  // replaces an earlier one by name without regard to case, instead of both being sent.
  Request req{.url = svc.origin() + "/svc/api/me?x=1",
              .headers = {{"accept", "text/plain"}, {"cookie", "a=1"}, {"Accept", "application/json"}}};
  FullResponse r = base::runUntil(client.fetch(req));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.json()["id"], 7);
  EXPECT_EQ(headerValues(r.headers, "Set-Cookie"),
            (std::vector<std::string>{"session=abc; Path=/; HttpOnly", "theme=dark; Path=/"}));

  // A second request with no cookie header carries none: nothing was kept.
  base::runUntil(client.fetch({.url = svc.origin() + "/svc/api/me"}));
  auto seen = svc.requests("GET", "/svc/api/me");
  // Must be an ASSERT: the lines below index seen[0] and seen[1], which would read past the end if
  // a request were missing.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].header("accept"), "application/json");  // the later one replaced the earlier
  EXPECT_EQ(seen[0].header("cookie"), "a=1");
  EXPECT_EQ(seen[0].header("user-agent"), "Agent/1.0");
  EXPECT_EQ(seen[0].param("x"), "1");
  EXPECT_FALSE(seen[1].header("cookie").has_value());
}

TEST(HttpClient, EveryMethodCarriesItsBody) {
  FakeService svc;
  svc.on("*", "/echo").status(201).body("ok");
  HttpClient client;
  for (std::string method : {"POST", "PUT", "PATCH", "DELETE"}) {
    FullResponse r = base::runUntil(client.fetch(
        {.method = method, .url = svc.origin() + "/echo", .body = Body::json(nlohmann::json{{"m", method}})}));
    EXPECT_EQ(r.status, 201);
    auto last = svc.last();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->method, method);
    EXPECT_EQ(last->json()["m"], method);
    EXPECT_EQ(last->header("content-type"), "application/json; charset=utf-8");
  }
  // A body streamed from a file.
  auto path = std::filesystem::temp_directory_path() / ("bl-put-" + std::to_string(getpid()));
  std::string bytes(200'000, '\0');
  // 251 is prime, so the pattern does not line up with buffers sized by powers of two: byte 65536
  // holds 65536 % 251 = 25, not 0. A block lost, repeated or swapped in streaming therefore
  // changes the comparison.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
  // The stream is a temporary, destroyed at the end of this statement; that flushes and closes the
  // file before the client opens it.
  std::ofstream(path, std::ios::binary) << bytes;
  base::runUntil(
      client.fetch({.method = "PUT", .url = svc.origin() + "/echo", .body = Body::file(path.string(), "video/mp4")}));
  EXPECT_EQ(svc.last()->body, bytes);
  EXPECT_EQ(svc.last()->header("content-type"), "video/mp4");
  std::filesystem::remove(path);
  // Expects the base class std::runtime_error, so the test requires a missing upload file to fail
  // but does not fix the HttpFailure kind.
  EXPECT_THROW(base::runUntil(client.fetch(
                   {.method = "PUT", .url = svc.origin() + "/echo", .body = Body::file("/nonexistent/x")})),
               std::runtime_error);
}

// A listening socket whose accept queue is full: a new connection never completes.
struct BlackHole {
  int fd = -1;
  std::vector<int> fillers;
  int port = 0;
  BlackHole() {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroing the address leaves port 0, which makes bind pick a free port. getsockname then
    // writes the chosen one back into `a`, and the filler connections below use that same address.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd, 0);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    // Nothing calls accept on this socket, so connections stay in the queue once they are in it.
    // With a backlog of 0, four attempts are more than it takes, and a later client is left
    // waiting in its handshake.
    for (int i = 0; i < 4; ++i) {
      // Non-blocking, because connect would otherwise hang here itself as soon as the queue is
      // full. Its result is not looked at: a filler may be connected or still in progress, and
      // either serves.
      int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
      fillers.push_back(c);
    }
  }
  ~BlackHole() {
    for (int c : fillers) ::close(c);
    ::close(fd);
  }
};

TEST(HttpClient, EachTimeLimitFailsWithItsOwnKind) {
  FakeService svc;
  svc.on("GET", "/held").hold();
  // The pause of 1000 between pieces is four times the 250 ms idle limit used below, whereas the
  // pause of 60 on the next route stays well inside its limit of 2000, so that route can only run
  // into the overall limit.
  svc.on("GET", "/trickle").body(std::string(40, 'x')).paced(10, 1000);
  svc.on("GET", "/slow").body(std::string(400, 'y')).paced(10, 60);
  BlackHole hole;
  HttpClient client;

  EXPECT_EQ(failureOf(client.fetch(
                {.url = "http://127.0.0.1:" + std::to_string(hole.port) + "/", .limits = {.connectMs = 250}})),
            HttpFailure::connectTimeout);
  // The generous connectMs leaves headMs as the only limit that can run out: the connection is
  // made at once and the route then withholds its head.
  EXPECT_EQ(failureOf(client.fetch({.url = svc.origin() + "/held", .limits = {.connectMs = 5000, .headMs = 250}})),
            HttpFailure::headTimeout);
  EXPECT_EQ(failureOf(client.fetch({.url = svc.origin() + "/trickle", .limits = {.headMs = 5000, .bodyIdleMs = 250}})),
            HttpFailure::bodyIdleTimeout);
  // Every chunk comes within the idle limit, but the whole body not within 300 ms.
  EXPECT_EQ(failureOf(client.fetch({.url = svc.origin() + "/slow", .limits = {.bodyIdleMs = 2000}}, 300)),
            HttpFailure::bodyTimeout);
  svc.releaseAll();
}

TEST(HttpClient, WholeBodyReadsStopAtTheirLimit) {
  constexpr std::int64_t kLimit = 1 << 20;
  FakeService svc;
  // The routes are kept by reference so that the test can read afterwards how many bytes each one
  // produced.
  Route& huge = svc.on("GET", "/huge").repeat(std::string(64 * 1024, ' '), 2LL << 30);  // 2 GiB declared
  Route& endless = svc.on("GET", "/endless").repeat(std::string(64 * 1024, 'x'));       // chunked, never ends
  svc.on("GET", "/exact").repeat(std::string(1024, 'e'), kLimit);
  HttpClient client;
  for (const char* path : {"/huge", "/endless"}) {
    SCOPED_TRACE(path);
    // Only BodyTooLargeError is caught. Any other failure, even another HttpError of kind
    // `malformed`, leaves the loop and fails the test.
    try {
      base::runUntil(client.fetch({.url = svc.origin() + path}, 0, kLimit), 10000);
      ADD_FAILURE() << "read whole";
    } catch (const BodyTooLargeError& e) {
      EXPECT_EQ(e.kind(), HttpFailure::malformed);
      EXPECT_EQ(e.limit(), kLimit);
    }
  }
  // What the server managed to hand over before the client left: queues and
  // socket buffers, nowhere near the bodies.
  EXPECT_LT(huge.repeatedBytes(), 32 << 20);
  // A lower bound holds only for the endless body: it declares no length, so the client has to
  // read past 1 MiB before it can refuse. The huge one is refused on its declared length, possibly
  // before much was sent.
  EXPECT_GT(endless.repeatedBytes(), kLimit);
  EXPECT_LT(endless.repeatedBytes(), 32 << 20);
  // The limit is inclusive: a body of 1048576 bytes passes with a limit of 1048576 and, on the
  // next line, is refused with 1048575.
  EXPECT_EQ(base::runUntil(client.fetch({.url = svc.origin() + "/exact"}, 0, kLimit)).body.size(), size_t(kLimit));
  EXPECT_THROW(base::runUntil(client.fetch({.url = svc.origin() + "/exact"}, 0, kLimit - 1)), BodyTooLargeError);
}

TEST(HttpClient, TimeLimitsRunOnTheInstalledClock) {
  FakeService svc;
  svc.on("GET", "/held").hold();
  HttpClient client;
  // Declared outside the block so that the task outlives the fake clock and its result can be
  // collected after the clock is gone.
  base::Task<FullResponse> t;
  {
    base::ScopedFakeClock clock;
    t = client.fetch({.url = svc.origin() + "/held", .limits = {.headMs = 20'000}});
    // The head limit counts from the connection, so time may move only once the server holds the
    // request. Advancing earlier would use up the 19'999 ms before the limit had begun.
    ASSERT_TRUE(base::runUntil([&] { return svc.held() == 1; }));
    clock->advance(19'999);
    // Lets callbacks that are already due run; without it the check below would pass even if the
    // limit had fired too early. The last millisecond then brings the total to exactly 20'000.
    base::drainLoop();
    EXPECT_FALSE(t.done());
    clock->advance(1);
  }
  try {
    base::runUntil(t);
    FAIL() << "no time-out";
  } catch (const HttpError& e) {
    EXPECT_EQ(e.kind(), HttpFailure::headTimeout);
    EXPECT_TRUE(e.isTimeout());
  }
  svc.releaseAll();
}

TEST(HttpClient, ConnectionFaultsAreOffline) {
  FakeService svc;
  svc.on("GET", "/drop").drop();
  svc.on("GET", "/reset").drop(true);
  // Here the head does arrive and the connection ends inside the body, after 1000 of 100'000
  // bytes, so `offline` has to come from the body read. The two routes above fail before there is
  // an answer.
  svc.on("GET", "/cut").body(std::string(100'000, 'z')).dropAfter(1000);
  testing_net::RefusingPort refused;
  const int closedPort = refused.port();
  HttpClient client;
  for (const std::string& url : {svc.origin() + "/drop", svc.origin() + "/reset", svc.origin() + "/cut",
                                 "http://127.0.0.1:" + std::to_string(closedPort) + "/"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(failureOf(client.fetch({.url = url})), HttpFailure::offline);
  }
}

// A loopback listener that hands each connection to `incoming` (a GSocketService
// "incoming" handler) with data.
struct LoopbackPeer {
  GSocketService* service = g_socket_service_new();
  int port = 0;
  LoopbackPeer(GCallback incoming, gpointer data) {
    GInetAddress* lo = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    // Port 0 lets the system choose; the address actually bound comes back through `bound`, which
    // the caller owns and must release.
    GSocketAddress* any = g_inet_socket_address_new(lo, 0);
    GSocketAddress* bound = nullptr;
    g_socket_listener_add_address(G_SOCKET_LISTENER(service), any, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr,
                                  &bound, nullptr);
    port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
    g_object_unref(bound);
    g_object_unref(any);
    g_object_unref(lo);
    // Connecting the handler after the address was added loses no client, since the service emits
    // "incoming" from the main loop and the loop does not turn inside this constructor.
    g_signal_connect(service, "incoming", incoming, data);
    g_socket_service_start(service);
  }
  ~LoopbackPeer() {
    // Stopping only ends the accepting of connections; the listening socket stays open until the
    // listener is closed on the next line.
    g_socket_service_stop(service);
    g_socket_listener_close(G_SOCKET_LISTENER(service));
    g_object_unref(service);
  }
};

// Answers every connection with plain HTTP at once, as a server that does not speak TLS.
struct PlainTextPeer : LoopbackPeer {
  PlainTextPeer()
      : LoopbackPeer(G_CALLBACK(+[](GSocketService*, GSocketConnection* c, GObject*, gpointer) -> gboolean {
                       const char text[] = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
                       // Writes without reading the request first, so the client finds "HTTP/1.1"
                       // where the server's part of the TLS handshake should be. The size leaves
                       // out the terminating NUL, and the text is short enough for the socket
                       // buffer, so this blocking write does not hold up the loop.
                       g_output_stream_write_all(g_io_stream_get_output_stream(G_IO_STREAM(c)), text, sizeof text - 1,
                                                 nullptr, nullptr, nullptr);
                       g_io_stream_close(G_IO_STREAM(c), nullptr, nullptr);
                       return TRUE;
                     }),
                     nullptr) {}
};

// Answers every connection with a head whose one header line never ends (up to
// 1 GiB), written from a thread of its own while the client reads on the loop.
struct EndlessHeaderPeer {
  // Declared before `peer` because members are built in order and destroyed in reverse: the
  // handler that appends to this vector is gone before the vector is.
  std::vector<std::thread> writers;
  LoopbackPeer peer{G_CALLBACK(+[](GSocketService*, GSocketConnection* c, GObject*, gpointer self) -> gboolean {
                      // The signal lends the connection only for the duration of the handler. This
                      // reference keeps it alive for the thread, which gives it back as its last
                      // step.
                      g_object_ref(c);
                      // The writes block once the socket buffers are full. On the main loop they
                      // would stop the client that has to read them, and neither side could go on.
                      static_cast<EndlessHeaderPeer*>(self)->writers.emplace_back([c] {
                        GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(c));
                        const std::string start = "HTTP/1.1 200 OK\r\nX-Long: ";
                        const std::string piece(1 << 16, 'a');
                        bool open =
                            g_output_stream_write_all(out, start.data(), start.size(), nullptr, nullptr, nullptr);
                        // At most 16384 pieces of 64 KiB make up the 1 GiB. Normally the loop ends
                        // sooner: when the client drops the connection a write fails and `open`
                        // turns false.
                        for (std::int64_t sent = 0; open && sent < (1LL << 30); sent += piece.size())
                          open = g_output_stream_write_all(out, piece.data(), piece.size(), nullptr, nullptr, nullptr);
                        g_io_stream_close(G_IO_STREAM(c), nullptr, nullptr);
                        g_object_unref(c);
                      });
                      return TRUE;
                    }),
                    this};
  // Stops accepting first so that no writer is added during the joins; destroying a std::thread
  // that was not joined would end the program. A join returns only when its writer has failed or
  // written everything, so it depends on the client having hung up.
  ~EndlessHeaderPeer() {
    g_socket_service_stop(peer.service);
    for (auto& w : writers) w.join();
  }
};

// A head too long to be one is the peer's fault, not the network's.
TEST(HttpClient, AHeaderLineWithoutEndIsMalformedNotOffline) {
  EndlessHeaderPeer endless;
  // Declared after the peer and so destroyed before it, which closes any connection the client
  // still has before the peer's destructor waits for its writers.
  HttpClient client;
  try {
    base::runUntil(client.fetch({.url = "http://127.0.0.1:" + std::to_string(endless.peer.port) + "/"}), 20000);
    ADD_FAILURE() << "request did not fail";
  } catch (const HttpError& e) {
    EXPECT_EQ(e.kind(), HttpFailure::malformed) << e.what();
    EXPECT_TRUE(e.mayHaveReachedPeer());
  }
}

TEST(HttpClient, TlsFailuresAreToldApart) {
  PlainTextPeer peer;
  HttpClient client;
  std::string url = "https://127.0.0.1:" + std::to_string(peer.port) + "/";
  // The TCP connection itself succeeds, so the failure belongs to the handshake. A handshake that
  // merely stalled would show up as connectTimeout after 5000 ms and fail the comparison.
  EXPECT_EQ(failureOf(client.fetch({.url = url, .limits = {.connectMs = 5000}})), HttpFailure::tls);
}

TEST(HttpClient, MalformedAddressesAndBodies) {
  FakeService svc;
  svc.on("GET", "/notjson").body("{not json");
  HttpClient client;
  // Four ways to be unusable: empty, no scheme, a scheme that is not HTTP, and no host. Each must
  // fail as `malformed` and not as a connection fault.
  for (std::string url : {"", "not a url", "ftp://127.0.0.1/x", "http:///nohost"}) {
    SCOPED_TRACE(url);
    EXPECT_EQ(failureOf(client.fetch({.url = url})), HttpFailure::malformed);
  }
  FullResponse r = base::runUntil(client.fetch({.url = svc.origin() + "/notjson"}));
  try {
    (void)r.json();
    FAIL();
  } catch (const HttpError& e) {
    EXPECT_EQ(e.kind(), HttpFailure::malformed);
  }
  // An empty body is not an error for json(): it gives a null value, unlike the broken text above,
  // which throws.
  EXPECT_TRUE(FullResponse{.status = 200}.json().is_null());
}

TEST(HttpClient, CancelStopsEveryStep) {
  FakeService svc;
  svc.on("GET", "/held").hold();
  svc.on("GET", "/trickle").body(std::string(1000, 'x')).paced(100, 200);
  HttpClient client;

  CancelToken token;
  auto t = client.fetch({.url = svc.origin() + "/held", .cancel = token});
  ASSERT_TRUE(base::runUntil([&] { return svc.held() == 1; }));
  token.cancel();
  EXPECT_EQ(failureOf(std::move(t)), HttpFailure::cancelled);
  // The token stays cancelled, so a new request that carries it fails as well; a caller needs a
  // fresh token for each round of work.
  EXPECT_EQ(failureOf(client.fetch({.url = svc.origin() + "/held", .cancel = token})), HttpFailure::cancelled);

  // abortAll drops what is in flight; the client works afterwards.
  auto t2 = client.fetch({.url = svc.origin() + "/held"});
  ASSERT_TRUE(base::runUntil([&] { return svc.held() >= 1; }));
  client.abortAll();
  EXPECT_EQ(failureOf(std::move(t2)), HttpFailure::cancelled);

  // Closing a response in the middle of its body.
  Response r = base::runUntil(client.send({.url = svc.origin() + "/trickle"}));
  // Takes one chunk first so that close() lands inside the body. The read after it must throw
  // `cancelled`: returning none would look like a body that had ended normally.
  auto first = base::runUntil(r.next());
  ASSERT_TRUE(first);
  r.close();
  try {
    base::runUntil(r.next());
    FAIL();
  } catch (const HttpError& e) {
    EXPECT_EQ(e.kind(), HttpFailure::cancelled);
  }
  svc.releaseAll();
  // Uses the same client once more, to show that a cancelled token, abortAll and a closed response
  // leave it able to answer new requests.
  svc.on("GET", "/after").body("fine");
  EXPECT_EQ(base::runUntil(client.fetch({.url = svc.origin() + "/after"})).body, "fine");
}

TEST(HttpClient, StreamsTheBodyInChunks) {
  FakeService svc;
  std::string body;
  // Each event, such as "data: 0\n\n", is 9 bytes long, matching the 9 given to paced below; the
  // whole body is 45 bytes.
  for (int i = 0; i < 5; ++i) body += "data: " + std::to_string(i) + "\n\n";
  svc.on("GET", "/stream").body(body, "text/event-stream").paced(9, 30, true);
  HttpClient client;
  Response r = base::runUntil(client.send({.url = svc.origin() + "/stream"}));
  EXPECT_EQ(r.status(), 200);
  EXPECT_FALSE(r.contentLength());
  std::vector<std::string> chunks;
  while (auto c = base::runUntil(r.next())) chunks.push_back(*c);
  // Asks for three chunks and not five, because neighbouring pieces may arrive together in one
  // read. Three still proves that the body was not held back until its end; the joined text proves
  // that nothing was lost.
  EXPECT_GE(chunks.size(), 3u);
  std::string joined;
  for (auto& c : chunks) joined += c;
  EXPECT_EQ(joined, body);
}

TEST(HttpClient, MultipartUploadArrivesIntact) {
  FakeService svc;
  svc.on("POST", "/upload").json({{"ok", true}});
  auto dir = std::filesystem::temp_directory_path() / ("bl-mp-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string fileBytes;
  // 7 and 256 share no factor, so every 256 bytes run through all byte values, including NUL, CR
  // and LF. Any handling of the file as text would damage it.
  for (int i = 0; i < 300'000; ++i) fileBytes += static_cast<char>(i * 7 % 256);
  // Looks like a boundary line inside the content, so a reader that split at any CR LF and two
  // dashes would cut the file short.
  fileBytes += "\r\n--not-the-boundary\r\n";
  std::ofstream(dir / "report.bin", std::ios::binary) << fileBytes;

  HttpClient client;
  Multipart m{.fields = {{"subject", "It stalls"}, {"detail", "line one\r\nline two"}},
              .files = {{.field = "attachment", .filename = "report.bin", .path = (dir / "report.bin").string()},
                        {.field = "log", .filename = "a\"b.txt", .contentType = "text/plain", .bytes = "log text"}}};
  FullResponse r =
      base::runUntil(client.fetch({.method = "POST", .url = svc.origin() + "/upload", .body = Body::multipart(m)}));
  EXPECT_EQ(r.status, 200);
  auto got = svc.last();
  ASSERT_TRUE(got);

  // Read it back with libsoup's own multipart parser.
  SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_MULTIPART);
  soup_message_headers_replace(h, "Content-Type", got->header("content-type")->c_str());
  // libsoup's parser runs strstr over the bytes, so they must end in a NUL (the
  // string's own, just past its size).
  GBytes* bytes = g_bytes_new_static(got->body.c_str(), got->body.size());
  SoupMultipart* parsed = soup_multipart_new_from_message(h, bytes);
  ASSERT_NE(parsed, nullptr);
  ASSERT_EQ(soup_multipart_get_length(parsed), 4);
  // The headers and bytes handed out belong to `parsed`, so both are copied before it is freed.
  // The copy goes by length, since the file part contains NUL bytes.
  auto part = [&](int i, std::string* disposition) {
    SoupMessageHeaders* ph = nullptr;
    GBytes* pb = nullptr;
    soup_multipart_get_part(parsed, i, &ph, &pb);
    *disposition = soup_message_headers_get_one(ph, "Content-Disposition");
    gsize n = 0;
    auto* d = static_cast<const char*>(g_bytes_get_data(pb, &n));
    return std::string(d, n);
  };
  std::string disp;
  EXPECT_EQ(part(0, &disp), "It stalls");
  EXPECT_EQ(disp, "form-data; name=\"subject\"");
  EXPECT_EQ(part(1, &disp), "line one\r\nline two");
  // Covers the whole file, with the false boundary line at its end, after a trip through disk,
  // socket and parser.
  EXPECT_EQ(part(2, &disp), fileBytes);
  EXPECT_EQ(disp, "form-data; name=\"attachment\"; filename=\"report.bin\"");
  EXPECT_EQ(part(3, &disp), "log text");
  EXPECT_EQ(disp, "form-data; name=\"log\"; filename=\"a%22b.txt\"");
  // The streamed body is byte for byte the text form.
  m.boundary = got->header("content-type")->substr(std::string("multipart/form-data; boundary=").size());
  // `m` had no boundary, so the client made one up. It is taken from the received content type
  // first, as the two bodies could not match with different boundaries.
  EXPECT_EQ(got->body, multipartText(m));
  soup_multipart_free(parsed);
  g_bytes_unref(bytes);
  soup_message_headers_unref(h);
  std::filesystem::remove_all(dir);
}

// Uploads of files run on a worker: the limits and a cancel still end them there, and no
// worker is left behind.
TEST(HttpClient, AFileUploadEndsAtItsLimitsAndWhenCancelled) {
  FakeService svc;
  svc.on("POST", "/held").hold();
  BlackHole hole;
  auto dir = std::filesystem::temp_directory_path() / ("bl-mp-held-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const auto file = (dir / "a.bin").string();
  std::ofstream(file, std::ios::binary) << std::string(100'000, 'a');
  HttpClient client;
  // The Multipart and the request die when this lambda returns, while the task is still running.
  // That works because the client reads the request whole before it first suspends.
  auto upload = [&](const std::string& url, Limits limits, std::optional<CancelToken> cancel = {}) {
    Multipart m{.files = {{.field = "f", .filename = "a.bin", .path = file}}};
    return client.fetch(
        {.method = "POST", .url = url, .body = Body::multipart(m), .limits = limits, .cancel = std::move(cancel)});
  };

  EXPECT_EQ(failureOf(upload("http://127.0.0.1:" + std::to_string(hole.port) + "/", {.connectMs = 250})),
            HttpFailure::connectTimeout);
  {
    base::ScopedFakeClock clock;
    auto t = upload(svc.origin() + "/held", {.connectMs = 5000, .headMs = 20'000});
    ASSERT_TRUE(base::runUntil([&] { return svc.held() == 1; }));
    // Gives work already queued on the loop a chance to run before time is moved, so that the head
    // limit is counting when the clock advances.
    base::drainLoop();
    clock->advance(19'999);
    base::drainLoop();
    EXPECT_FALSE(t.done());
    clock->advance(1);
    EXPECT_EQ(failureOf(std::move(t)), HttpFailure::headTimeout);
  }
  CancelToken token;
  auto t = upload(svc.origin() + "/held", {}, token);
  // Waits for two, since the upload that timed out above still counts as held; waiting for one
  // would return before this upload had reached the server.
  ASSERT_TRUE(base::runUntil([&] { return svc.held() == 2; }));
  token.cancel();
  EXPECT_EQ(failureOf(std::move(t)), HttpFailure::cancelled);
  // Wants the workers finished within 10 seconds of the cancel, and before the directory they read
  // from is removed.
  EXPECT_TRUE(base::waitForWorkers(std::chrono::seconds(10)));
  svc.releaseAll();
  std::filesystem::remove_all(dir);
}

TEST(HttpClient, RedirectsFollowedOrNot) {
  FakeService svc;
  svc.on("GET", "/old").status(302).header("location", "/new");
  svc.on("GET", "/new").body("moved");
  HttpClient client;
  FullResponse followed = base::runUntil(client.fetch({.url = svc.origin() + "/old"}));
  EXPECT_EQ(followed.status, 200);
  EXPECT_EQ(followed.body, "moved");
  // The Location value was only the path "/new"; the reported address is the full one, resolved
  // against the origin that sent the redirect.
  EXPECT_EQ(followed.url, svc.origin() + "/new");
  // The same client follows redirects by default, so this shows the setting of a single request
  // taking precedence over the client's.
  FullResponse kept = base::runUntil(client.fetch({.url = svc.origin() + "/old", .followRedirects = false}));
  EXPECT_EQ(kept.status, 302);
  EXPECT_EQ(kept.header("location"), "/new");
}

TEST(HttpClient, ServerErrorsAreAnswersUntilChecked) {
  FakeService svc;
  svc.on("GET", "/down").status(503).body("later");
  HttpClient client;
  Response r = base::runUntil(client.send({.url = svc.origin() + "/down"}));
  EXPECT_EQ(r.status(), 503);
  try {
    r.throwIfServerError();
    FAIL();
  } catch (const HttpError& e) {
    EXPECT_EQ(e.kind(), HttpFailure::server);
    EXPECT_EQ(e.status(), 503);
  }
  // The status check throws without touching the body, so the body can still be read afterwards,
  // for example to log the server's message.
  EXPECT_EQ(base::runUntil(r.readAll(0, 1024)), "later");
}

}  // namespace
}  // namespace platform

namespace platform {
namespace {

// Requests built inside coroutines (in locals: see send()) and chunks passed as temporaries.
TEST(HttpClient, RequestsBuiltInsideCoroutines) {
  HttpServer server;
  // The exchange is taken by value, so the coroutine frame holds its own share of it across the
  // suspensions below.
  server.handle([](std::shared_ptr<ServerExchange> ex) -> base::Task<void> {
    ex->begin(200, {{"content-type", "text/plain"}});
    // The joined string is a temporary that lives until this co_await completes, even if the write
    // suspends in between.
    co_await ex->write(std::string("one ") + ex->request().body);
    co_await ex->write(std::string(" two"));
    ex->finish();
  });
  HttpClient client;
  auto task = base::launch([&]() -> base::Task<std::string> {
    Request req{.method = "POST",
                .url = server.origin() + "/x",
                .headers = {{"x-a", "1"}, {"x-b", std::string(100, 'b')}},
                .body = Body::multipart({.fields = {{"f", "v"}}}),
                .limits = {.headMs = 5000}};
    Response r = co_await client.send(req);
    Request second{.url = server.origin() + "/y", .body = Body::text("z")};
    // Sent while the first response is still open and its body unread, so two exchanges of one
    // client overlap; the first body is read only afterwards.
    FullResponse again = co_await client.fetch(second);
    co_return co_await r.readAll(0, 1024) + "|" + again.body;
  });
  std::string got = base::runUntil(task);
  EXPECT_EQ(got.substr(0, 4), "one ");
  EXPECT_NE(got.find("name=\"f\""), std::string::npos);
  // The tail is 14 characters: " two|" has 5 and "one z two" has 9. It covers the end of the first
  // body and the whole of the second, leaving out the multipart text, whose boundary is made up
  // for each request.
  EXPECT_EQ(got.substr(got.size() - 14), " two|one z two");
}

}  // namespace
}  // namespace platform
