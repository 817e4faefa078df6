/*
 * Exercises the loopback server over real sockets, with GoogleTest checking what comes back. Tests
 * start servers on ports the system picks, install a coroutine handler, then ask either through
 * HttpClient or through raw request text when the exact bytes or the life of the connection
 * matter. Client calls are tasks, so base::runUntil turns the loop until the task or condition is
 * done, and server and handler make progress during those turns. Handlers report back through
 * locals captured by reference, which therefore have to outlive the requests that use them.
 */
#include "platform/server/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "base/async/event.h"
#include "base/async/run_until.h"
#include "platform/http/http_client.h"
#include "platform/server/send_file.h"
#include "testing/net/raw_exchange.h"

namespace platform {
namespace {

using testing_net::rawExchange;

// The handler counter is the real proof here: a refused request has to leave it unchanged,
// whatever status the client sees.
TEST(HttpServer, RefusesForeignHosts) {
  HttpServer server;
  int handled = 0;
  server.handle([&](std::shared_ptr<ServerExchange> ex) -> base::Task<void> {
    ++handled;
    ex->respond(200, {}, "hello");
    co_return;
  });
  // Raw text lets the test choose the Host header freely. The port in it is the server's own, so
  // the name alone causes the refusal.
  std::string foreign =
      rawExchange(server.port(), "GET / HTTP/1.1\r\nHost: attacker.example:" + std::to_string(server.port()) +
                                     "\r\nConnection: close\r\n\r\n");
  // Twelve characters cover "HTTP/1.1 " plus the three status digits, which leaves the reason
  // phrase out of the comparison.
  EXPECT_EQ(foreign.substr(0, 12), "HTTP/1.1 403");
  EXPECT_EQ(handled, 0);
  EXPECT_EQ(server.refusedHosts(), 1);

  std::string ours = rawExchange(server.port(), "GET / HTTP/1.1\r\nHost: localhost:" + std::to_string(server.port()) +
                                                    "\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(ours.substr(0, 12), "HTTP/1.1 200");
  EXPECT_EQ(handled, 1);

  // A server may look as if nothing were there.
  HttpServer quiet({.foreignHostStatus = 404});
  quiet.handle([&](std::shared_ptr<ServerExchange> ex) -> base::Task<void> {
    ++handled;
    ex->respond(200, {}, "hello");
    co_return;
  });
  std::string hidden =
      rawExchange(quiet.port(), "GET / HTTP/1.1\r\nHost: attacker.example\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(hidden.substr(0, 12), "HTTP/1.1 404");
  EXPECT_NE(hidden.find("Content-Length: 0"), std::string::npos) << hidden;
  // Still 1, from the localhost request above: both servers' handlers share this counter, and the
  // second server's handler never ran.
  EXPECT_EQ(handled, 1);

  for (auto [host, loopback] : std::vector<std::pair<std::string, bool>>{{"127.0.0.1", true},
                                                                         {"127.0.0.1:8080", true},
                                                                         {"LOCALHOST", true},
                                                                         {"[::1]:99", true},
                                                                         {"localhost.evil.example", false},
                                                                         {"127.0.0.1.evil.example", false},
                                                                         {"127.0.0.2", false},
                                                                         {"localhost:80x", false},
                                                                         {"[::1]x", false},
                                                                         {"", false}}) {
    EXPECT_EQ(isLoopbackHost(host), loopback) << host;
  }
}

TEST(HttpServer, KeepsThePathAsSent) {
  HttpServer server;
  std::string seen;
  server.handle([&](std::shared_ptr<ServerExchange> ex) -> base::Task<void> {
    seen = ex->request().path;
    ex->respond(200, {}, "ok");
    co_return;
  });
  // Decoding would lose information: "%2F" would become a slash and turn the single segment
  // "a%20b%2Fc" into two.
  rawExchange(server.port(), "GET /season/a%20b%2Fc HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(seen, "/season/a%20b%2Fc");
}

// A 3 GiB file that holds only 24 written bytes, a 12-byte marker at each end; the hole between
// them reads as zeros. The process id in the name keeps test processes running at the same time
// apart, but two instances in one process would share the path.
struct SparseFile {
  std::filesystem::path path;
  // 3221225472 bytes, more than a signed 32-bit offset can hold (2147483647), so truncated
  // arithmetic would show up. The LL suffix matters, since 3 << 30 does not fit in a 32-bit int.
  static constexpr std::int64_t kSize = 3LL << 30;
  SparseFile() {
    path = std::filesystem::temp_directory_path() / ("bl-sparse-" + std::to_string(getpid()) + ".bin");
    int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0600);
    EXPECT_EQ(pwrite(fd, "HEAD-OF-FILE", 12, 0), 12);
    // Writing at 3221225460 also sets the file's size: the 12 bytes end exactly at kSize.
    EXPECT_EQ(pwrite(fd, "END-OF-FILE!", 12, kSize - 12), 12);
    ::close(fd);
  }
  ~SparseFile() { std::filesystem::remove(path); }
};

TEST(HttpServer, ServesAHugeSparseFileByRange) {
  // Declared before the server, so it is destroyed after it and the file exists for as long as the
  // server does.
  SparseFile file;
  HttpServer server;
  server.handle([&](std::shared_ptr<ServerExchange> ex) { return serveFile(ex, file.path.string(), "video/mp4"); });
  HttpClient client;
  std::string url = server.origin() + "/film";

  // Both ends of a range are inclusive, so 0 to 11 is 12 bytes.
  FullResponse head = base::runUntil(client.fetch({.url = url, .range = ByteRange{0, 11}}));
  EXPECT_EQ(head.status, 206);
  EXPECT_EQ(head.body, "HEAD-OF-FILE");
  EXPECT_EQ(head.header("content-range"), "bytes 0-11/3221225472");
  EXPECT_EQ(head.header("content-length"), "12");
  EXPECT_EQ(head.header("accept-ranges"), "bytes");

  // With no last byte given, the range runs to the end of the file: from 3221225460 to size - 1,
  // which is 3221225471.
  FullResponse tail = base::runUntil(client.fetch({.url = url, .range = ByteRange{SparseFile::kSize - 12}}));
  EXPECT_EQ(tail.status, 206);
  EXPECT_EQ(tail.body, "END-OF-FILE!");
  EXPECT_EQ(tail.header("content-range"), "bytes 3221225460-3221225471/3221225472");

  // A suffix range counts back from the end: the last 4 bytes of "END-OF-FILE!" are "ILE!".
  FullResponse suffix = base::runUntil(client.fetch({.url = url, .headers = {{"range", "bytes=-4"}}}));
  EXPECT_EQ(suffix.body, "ILE!");

  // Starts at 2147483648, the first offset beyond signed 32 bits, and lies inside the hole, so
  // four zero bytes are expected.
  FullResponse middle = base::runUntil(client.fetch({.url = url, .range = ByteRange{2LL << 30, (2LL << 30) + 3}}));
  EXPECT_EQ(middle.body, std::string(4, '\0'));

  // HEAD tells the size without sending 3 GiB.
  FullResponse head200 = base::runUntil(client.fetch({.method = "HEAD", .url = url}));
  EXPECT_EQ(head200.status, 200);
  EXPECT_EQ(head200.header("content-length"), "3221225472");
  EXPECT_TRUE(head200.body.empty());

  // The first byte asked for equals the size, one past the last valid offset, so nothing can
  // satisfy the range.
  FullResponse past = base::runUntil(client.fetch({.url = url, .range = ByteRange{SparseFile::kSize}}));
  EXPECT_EQ(past.status, 416);
  EXPECT_EQ(past.header("content-range"), "bytes */3221225472");
  EXPECT_TRUE(past.body.empty());

  FullResponse again = base::runUntil(client.fetch({.url = url, .range = ByteRange{0, 1}}));
  EXPECT_EQ(again.status, 206);  // the connection stays usable after a 416
}

// The body goes from the file to the socket through sendfile; the connection
// then takes the client's next request, and a file that ends early drops it.
TEST(HttpServer, AFileSentStraightToTheConnectionKeepsItForTheNextRequest) {
  SparseFile file;
  HttpServer server;
  const int fd = open(file.path.c_str(), O_RDONLY | O_CLOEXEC);
  server.handle([&](std::shared_ptr<ServerExchange> ex) -> base::Task<void> {
    // Offset and length come from the query, 0 and 12 when absent. So "at=0" yields the head
    // marker and "at=3221225460" the end marker.
    const std::int64_t at = std::stoll(ex->request().param("at").value_or("0"));
    const std::int64_t length = std::stoll(ex->request().param("n").value_or("12"));
    auto sending = sendFile(ex, 206, {{"content-type", "video/mp4"}}, fd, at, length);
    co_await sending;
  });
  const std::string port = std::to_string(server.port());
  // extra has to be whole header lines, each with its own line end, because the blank line that
  // closes the head follows directly. Without a "Connection: close" in it, HTTP/1.1 keeps the
  // connection open.
  auto ask = [&](const std::string& query, const std::string& extra = "") {
    return "GET /f?" + query + " HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\n" + extra + "\r\n";
  };
  // Three answers on one connection, each asked once the one before came, the
  // last closing it; 32 MiB between them.
  const std::string three = testing_net::rawExchangeInTurn(
      server.port(), {ask("at=0"), ask("at=1000&n=33554432"), ask("at=3221225460", "Connection: close\r\n")});
  // Gives the index of the first body byte after the next blank line, 4 being the length of that
  // separator. Each search starts past the previous body, so the answers are picked apart in
  // order.
  auto bodyAfter = [&](std::size_t from) { return three.find("\r\n\r\n", from) + 4; };
  const std::size_t first = bodyAfter(0);
  EXPECT_EQ(three.substr(0, 12), "HTTP/1.1 206");
  EXPECT_EQ(three.substr(first, 12), "HEAD-OF-FILE");
  const std::size_t second = bodyAfter(first + 12);
  EXPECT_NE(three.find("Content-Length: 33554432", first), std::string::npos);
  // Offset 1000 is past the head marker, and 32 MiB from there stays within the hole, so the body
  // is all zeros.
  EXPECT_EQ(three.substr(second, 33554432), std::string(33554432, '\0'));
  const std::size_t third = bodyAfter(second + 33554432);
  // Compares through to the end of the received text, so stray bytes after the last body would
  // fail it.
  EXPECT_EQ(three.substr(third), "END-OF-FILE!");
  // A player reads a film range after range on one connection.
  std::vector<std::string> asks(23, ask("at=3221225460"));
  // Only the last of the 24 requests asks to close, so the earlier ones depend on the connection
  // being kept.
  asks.push_back(ask("at=3221225460", "Connection: close\r\n"));
  const std::string many = testing_net::rawExchangeInTurn(server.port(), asks);
  std::size_t bodies = 0;
  // Counts bodies that directly follow a head. The assignment in the condition moves to each
  // match, and ++at steps past it so that the same one is not found again.
  for (std::size_t at = 0; (at = many.find("\r\n\r\nEND-OF-FILE!", at)) != std::string::npos; ++at) ++bodies;
  EXPECT_EQ(bodies, asks.size());

  // Through the client, whose session keeps its connection between requests.
  HttpClient client;
  for (int i = 0; i < 3; ++i) {
    FullResponse r = base::runUntil(client.fetch({.url = server.origin() + "/f?at=3221225460"}));
    EXPECT_EQ(r.status, 206);
    EXPECT_EQ(r.body, "END-OF-FILE!");
  }
  FullResponse head = base::runUntil(client.fetch({.method = "HEAD", .url = server.origin() + "/f?n=5"}));
  EXPECT_EQ(head.header("content-length"), "5");
  EXPECT_TRUE(head.body.empty());

  // Past the file's end: the head is sent, the body cannot be, and the connection goes.
  const std::string cut = rawExchange(server.port(), ask("at=3221225470&n=10"));
  EXPECT_NE(cut.find("Content-Length: 10"), std::string::npos);
  // Two bytes remain from offset 3221225470 to the end at 3221225472, so 2 of the 10 declared
  // bytes arrive.
  EXPECT_EQ(cut.substr(cut.find("\r\n\r\n") + 4), "E!");
  ::close(fd);
}

TEST(HttpServer, HeldRequestsAnswerLaterAndFailingHandlersAnswer500) {
  HttpServer server;
  base::Event release;
  server.handle([&](std::shared_ptr<ServerExchange> ex) -> base::Task<void> {
    if (ex->request().path == "/held") {
      co_await release.wait();
      ex->respond(200, {{"content-type", "text/plain"}}, "at last");
    } else if (ex->request().path == "/throws") {
      throw std::runtime_error("handler bug");
    } else if (ex->request().path == "/now") {
      ex->respond(200, {{"content-type", "text/plain"}}, "now");
    }
    // "/silent" ends without answering.
  });
  HttpClient client;
  auto held = client.fetch({.url = server.origin() + "/held"});
  // Waits until the held request is open on the server, so the next one really overlaps it.
  ASSERT_TRUE(base::runUntil([&] { return server.activeRequests() == 1; }));
  // A request asked after it is answered while it waits.
  EXPECT_EQ(base::runUntil(client.fetch({.url = server.origin() + "/now"})).body, "now");
  EXPECT_FALSE(held.done());
  release.set();
  FullResponse r = base::runUntil(held);
  EXPECT_EQ(r.body, "at last");
  EXPECT_EQ(base::runUntil(client.fetch({.url = server.origin() + "/throws"})).status, 500);
  EXPECT_EQ(base::runUntil(client.fetch({.url = server.origin() + "/silent"})).status, 500);
  // The four are held, now, throws and silent; a request counts once it reaches the handler, even
  // if that fails.
  EXPECT_EQ(server.requestsSeen(), 4);
}

TEST(HttpServer, StreamedAnswersWaitForASlowReader) {
  HttpServer server({.highWaterBytes = 1 << 20});
  std::int64_t produced = 0;
  bool gone = false;
  server.handle([&](std::shared_ptr<ServerExchange> ex) -> base::Task<void> {
    // A short answer used as a probe while the long stream is stalled.
    if (ex->request().path == "/now") {
      ex->respond(200, {}, "now");
      co_return;
    }
    ex->begin(200, {{"content-type", "application/octet-stream"}});
    std::string chunk(256 * 1024, 'q');
    try {
      for (int i = 0; i < 1024; ++i) {  // 256 MiB if nobody stopped it
        // write takes its string by value, so chunk is copied and can be sent again. The count
        // below grows only once write has returned, so it stands still while the writer waits.
        co_await ex->write(chunk);
        produced += static_cast<std::int64_t>(chunk.size());
      }
      ex->finish();
    } catch (const ClientGone&) {
      gone = true;
    }
  });
  HttpClient client;
  Response r = base::runUntil(client.send({.url = server.origin() + "/stream"}));
  auto first = base::runUntil(r.next());
  ASSERT_TRUE(first);
  // The reader stops; the writer must stop too, held by the queue and the socket buffers:
  // it has stopped once it wrote nothing while three later requests came and went.
  HttpClient other;
  // Any progress between two probes sets quiet back to 0. The 64 MiB bound ends the loop if the
  // writer never stalls, and the check after it then fails.
  for (int quiet = 0; quiet < 3 && produced < 64LL << 20;) {
    const std::int64_t at = produced;
    ASSERT_EQ(base::runUntil(other.fetch({.url = server.origin() + "/now"})).body, "now");
    quiet = produced == at ? quiet + 1 : 0;
  }
  EXPECT_LT(produced, 64LL << 20);
  std::int64_t before = produced;
  // The chunk already taken counts towards the 16 MiB, which is well above the 1 MiB mark, so
  // reading that much lets the writer go on.
  std::int64_t read = static_cast<std::int64_t>(first->size());
  while (read < 16 << 20) read += static_cast<std::int64_t>(base::runUntil(r.next())->size());
  base::runUntil([&] { return produced > before; });
  // The reader goes away: the writer hears it.
  r = Response();
  // gone is set only where ClientGone is caught, so this also shows that the pending write ended
  // by throwing.
  ASSERT_TRUE(base::runUntil([&] { return gone; }));
}

// A server closed (and destroyed) by a listener of an answer's end closes from inside libsoup's
// own "finished": the answer still reaches the client, and the port is let go.
TEST(HttpServer, ClosesFromInsideTheSignalThatAnAnswerFinished) {
  // One pass calls close(), the other destroys the server outright; both have to look the same to
  // the clients.
  for (bool destroy : {false, true}) {
    auto server = std::make_unique<HttpServer>();
    // Kept apart from the server, whose pointer is null after the destroying pass; the origin
    // below is built from it for the same reason.
    const int port = server->port();
    bool closed = false;
    server->handle([&](std::shared_ptr<ServerExchange> ex) -> base::Task<void> {
      if (ex->request().path == "/held") {
        co_await ex->ended().wait();  // until the close drops it
        co_return;
      }
      ex->respond(200, {}, "bye");
      // The answer has to be out before the server goes, and ended() is set once it has been sent.
      co_await ex->ended().wait();
      if (destroy) {
        server.reset();
      } else {
        server->close();
      }
      closed = true;
    });
    HttpClient client;
    const std::string origin = "http://127.0.0.1:" + std::to_string(port);
    // Another answer is open: the close drops it.
    auto held = client.fetch({.url = origin + "/held"});
    // Without this wait, /bye could close the server before the held request was open, and there
    // would be nothing to drop.
    ASSERT_TRUE(base::runUntil([&] { return server->activeRequests() == 1; }));
    FullResponse r = base::runUntil(client.fetch({.url = origin + "/bye"}));
    EXPECT_EQ(r.status, 200) << destroy;
    EXPECT_EQ(r.body, "bye") << destroy;
    ASSERT_TRUE(base::runUntil([&] { return closed; })) << destroy;
    ASSERT_TRUE(base::runUntil([&] { return held.done(); })) << destroy;
    // The connection was dropped before any answer, so the fetch fails instead of returning a
    // response.
    EXPECT_ANY_THROW(base::runUntil(held)) << destroy;
    EXPECT_EQ(rawExchange(port, "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n"), "") << destroy;
  }
  // Closed outside its signals, a server lets its port go at once: it can be bound again.
  auto server = std::make_unique<HttpServer>();
  const int port = server->port();
  server->close();
  // Asks for that exact port; the constructor throws if it cannot be bound.
  EXPECT_NO_THROW({ HttpServer again({.port = port}); });
}

}  // namespace
}  // namespace platform
