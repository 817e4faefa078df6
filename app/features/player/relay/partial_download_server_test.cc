/*
 * Runs the relay over real part files and a scripted HTTP service, and checks what a player would
 * receive. A test writes a part file of a chosen length, makes an upstream with either a fixed
 * address or a session to claim, and binds a relay to the two. It then reads byte ranges through
 * an HTTP client, a raw socket or libmpv. Where a range starts relative to the end of the part
 * file steers it to the disk, to the upstream or into a wait; the service's recorded requests show
 * which. Fetches are tasks on the test's loop, so a test that starts one must run the loop before
 * it looks at the result.
 */
#include "features/player/relay/partial_download_server.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/async/clock.h"
#include "base/async/run_until.h"
#include "base/async/worker.h"
#include "core/api/api_test_fixture.h"
#include "core/api/stream_api.h"
#include "features/player/data/byte_range_cache.h"
#include "platform/video/player.h"
#include "testing/media/media.h"
#include "testing/net/raw_exchange.h"
#include "testing/net/refusing_port.h"

namespace bl {
namespace {

namespace fs = std::filesystem;
using base::runUntil;
using testing_net::rawExchange;
using testing_net::RawRead;

// A port nothing listens on.
// Refused for the whole run: a port only closed again could be taken by another test's server.
int deadPort() {
  // Made on the first call and kept until the process ends, so the tests that use it share one
  // port number.
  static testing_net::RefusingPort held;
  return held.port();
}

// Bytes that depend on their offset, so a slice from the wrong place shows up in a comparison. The
// i / 251 term breaks the 256-byte cycle of i * 7: byte 0 is 0, byte 256 is 1793 & 0xff = 1. The
// sequence starts again after 251 * 256 = 64256 bytes, so offsets that differ by a multiple of
// that look alike.
std::string pattern(std::int64_t n) {
  std::string out(static_cast<std::size_t>(n), '\0');
  for (std::int64_t i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>((i * 7 + i / 251) & 0xff);
  return out;
}

// Holds one relay at a time; binding again within a test replaces it.
class RelayTest : public ApiClientTest {
 protected:
  void SetUp() override {
    // The base goes first because `dir` is built under its `home`.
    ApiClientTest::SetUp();
    StreamApi::resetForTest();
    dir = home / "dl";
    fs::create_directories(dir);
  }
  void TearDown() override {
    // Null when no relay was bound. A test may have closed it already, which does no harm. The
    // loop is drained after the reference is dropped, so work still queued by the relay runs
    // before the base fixture is taken down.
    if (relay) relay->close();
    relay.reset();
    base::drainLoop();
    ApiClientTest::TearDown();
  }

  // A part file of `onDisk` bytes of a file of `total`, sparse when not given.
  fs::path partFile(std::int64_t onDisk, const std::string* bytes = nullptr) {
    // The name is fixed, so a second call in one test truncates and rewrites the same file.
    // `onDisk` must be above zero for a bind to succeed, and no larger than `*bytes` when that is
    // given, since that many bytes are read from it.
    fs::path p = dir / "film.mkv.part";
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    if (bytes) out.write(bytes->data(), onDisk);
    out.close();
    // The bytes added by resizing read as zeros, so a 40 MB part costs no writing. The stream is
    // closed first, so nothing of it is left to flush.
    if (!bytes) fs::resize_file(p, static_cast<std::uintmax_t>(onDisk));
    return p;
  }

  // With an address given there is no session to claim or renew.
  std::shared_ptr<PartialUpstream> fixedUpstream(std::string url, std::int64_t size) {
    return PartialUpstream::create(
        {.channelId = 5, .messageId = 9, .title = "Film", .sizeBytes = size, .fixedUrl = url});
  }
  // Without an address, the upstream has to claim one from the service; contentId 77 is what the
  // claim is expected to carry.
  std::shared_ptr<PartialUpstream> sessionUpstream(std::int64_t size) {
    return PartialUpstream::create(
        {.channelId = 5, .messageId = 9, .contentId = 77, .title = "Film", .sizeBytes = size});
  }

  // Returns void because ASSERT_TRUE can only be used in such a function. The finished name is
  // passed but no test creates that file, so reads stay on the part file.
  void bindRelay(fs::path part, std::int64_t expected, std::shared_ptr<PartialUpstream> up, bool transferring = false) {
    relay = PartialDownloadServer::bind({.path = part.string(),
                                         .finishedPath = (dir / "film.mkv").string(),
                                         .transferring = transferring,
                                         .expectedBytes = expected,
                                         .upstream = std::move(up)});
    ASSERT_TRUE(relay);
  }

  platform::FullResponse get(std::optional<std::string> range, std::string path = {}) {
    platform::Request req{.url = path.empty() ? relay->url() : relay->url().substr(0, relay->url().rfind('/')) + path};
    if (range) req.headers.emplace_back("range", *range);
    return runUntil(client.fetch(req), 30000);
  }

  fs::path dir;
  // Bodies are compared with the file byte for byte, so they must arrive as they were sent.
  platform::HttpClient client{{.decompress = false}};
  std::shared_ptr<PartialDownloadServer> relay;
};

// The upstream port refuses connections, so every 206 here must come from the disk.
TEST_F(RelayTest, AnswersFromDiskInBoundedRanges) {
  bindRelay(partFile(40'000'000), 100'000'000,
            fixedUpstream("http://127.0.0.1:" + std::to_string(deadPort()) + "/f", 100'000'000));
  EXPECT_TRUE(relay->url().starts_with("http://127.0.0.1:"));
  const std::string token = relay->url().substr(relay->url().rfind('/') + 1);
  EXPECT_EQ(token.size(), 32u);
  EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos);

  struct Case {
    std::optional<std::string> range;
    std::string contentRange;
  };
  // A local answer holds at most kLocalMax, 16 MiB: from 0 it ends at 16777216 - 1 = 16777215. The
  // suffix form "bytes=-500" does not count as usable and is answered from 0. An end past the disk
  // is cut to the last byte there: 39999990 to 39999999, ten bytes.
  for (const Case& c : std::vector<Case>{{"bytes=0-", "bytes 0-16777215/100000000"},
                                         {std::nullopt, "bytes 0-16777215/100000000"},
                                         {"bytes=-500", "bytes 0-16777215/100000000"},
                                         {"bytes=100-199", "bytes 100-199/100000000"},
                                         {"bytes=39999990-200000000", "bytes 39999990-39999999/100000000"},
                                         // Idle download: a range 1 MiB before the edge is served up to it.
                                         {"bytes=38951424-", "bytes 38951424-39999999/100000000"}}) {
    platform::FullResponse r = get(c.range);
    EXPECT_EQ(r.status, 206) << c.range.value_or("(none)");
    EXPECT_EQ(r.header("content-range"), c.contentRange) << c.range.value_or("(none)");
    // Both ends of a range are included, so 100-199 must give a length of 100.
    auto cr = parseContentRange(c.contentRange);
    EXPECT_EQ(r.header("content-length"), std::to_string(cr->length()));
    EXPECT_EQ(static_cast<std::int64_t>(r.body.size()), cr->length());
    EXPECT_EQ(r.header("content-type"), "application/octet-stream");
    EXPECT_EQ(r.header("accept-ranges"), "bytes");
  }
}

TEST_F(RelayTest, OnlyTheTokenPathOnALoopbackHostIsServed) {
  bindRelay(partFile(1000), 1000, fixedUpstream("http://127.0.0.1:1/f", 1000));
  const std::string token = relay->url().substr(relay->url().rfind('/') + 1);
  std::string upper = token;
  // toupper is undefined for negative values, hence the cast to unsigned char first.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  std::string other = token;
  // Changes one digit and keeps the length and alphabet, so only the comparison with the token can
  // turn it down.
  other[0] = other[0] == 'a' ? 'b' : 'a';
  for (const std::string& path : {std::string("/"), "/" + other, "/" + upper, "/" + token + "/x", "/x/" + token}) {
    // A token made of digits alone has no different upper-case form; the path would then be the
    // right one.
    if (path == "/" + upper && upper == token) continue;
    platform::FullResponse r = get("bytes=0-", path);
    EXPECT_EQ(r.status, 404) << path;
    EXPECT_EQ(r.header("content-length"), "0") << path;
    EXPECT_TRUE(r.body.empty());
  }
  const std::string port = relay->url().substr(17, relay->url().rfind('/') - 17);
  // Written by hand to control the Host line. Token and port are right, so the host name alone
  // must cause the 404.
  std::string foreign = rawExchange(
      std::stoi(port), "GET /" + token + " HTTP/1.1\r\nHost: rebind.example:" + port + "\r\nConnection: close\r\n\r\n",
      RawRead::headOnly);
  EXPECT_TRUE(foreign.starts_with("HTTP/1.1 404")) << foreign;
  // The same request with a loopback host, to show that the one above failed for its host and not
  // for its form.
  std::string ours = rawExchange(
      std::stoi(port), "GET /" + token + " HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nConnection: close\r\n\r\n",
      RawRead::headOnly);
  EXPECT_TRUE(ours.starts_with("HTTP/1.1 206")) << ours;
}

TEST_F(RelayTest, OfflineFarPastTheEdgeBeforePlayingIs503AtOnce) {
  bindRelay(partFile(40'000'000), 100'000'000,
            fixedUpstream("http://127.0.0.1:" + std::to_string(deadPort()) + "/f", 100'000'000));
  // Starts at 92428800: inside the file, but 50 MiB past the edge and so beyond the 4 MiB
  // kWaitWindow.
  platform::FullResponse r = get("bytes=" + std::to_string(40'000'000 + (50 << 20)) + "-");
  EXPECT_EQ(r.status, 503);
  EXPECT_TRUE(relay->needsNetwork());
  EXPECT_FALSE(relay->waiting());
  // Counts requests in progress, so it is back to zero once the answer is out.
  EXPECT_EQ(relay->remoteRequests(), 0);
  // Past the end, with no upstream to learn the real size from.
  r = get("bytes=100000000-");
  // The last valid offset is 99999999; a start equal to the total is already past the end.
  EXPECT_EQ(r.status, 416);
  EXPECT_EQ(r.header("content-range"), "bytes */100000000");
}

TEST_F(RelayTest, MissingBytesComeThroughTheUpstream) {
  const std::string whole = pattern(3 << 20);
  const fs::path full = dir / "upstream.bin";
  // The temporary stream is closed at the end of the statement, so the service finds the whole
  // file.
  std::ofstream(full, std::ios::binary).write(whole.data(), static_cast<std::streamsize>(whole.size()));
  svc.on("GET", "/store/film").file(full.string());
  // The expected size is too small; the total comes from the upstream's content-range.
  bindRelay(partFile(1 << 20, &whole), 2 << 20, fixedUpstream(svc.origin() + "/store/film", 2 << 20));

  platform::FullResponse r = get("bytes=1048576-");
  EXPECT_EQ(r.status, 206);
  // The end was chosen before the upstream replied, from the expected 2097152 bytes; the total
  // after the slash is the 3145728 learnt from that reply.
  EXPECT_EQ(r.header("content-range"), "bytes 1048576-2097151/3145728");
  EXPECT_EQ(r.body, whole.substr(1 << 20, 1 << 20));
  EXPECT_EQ(svc.requests("GET", "/store/film").back().header("range"), "bytes=1048576-2097151");
  EXPECT_EQ(relay->total(), 3 << 20);

  r = get("bytes=2097152-");  // past the expected size, not past the learnt total
  EXPECT_EQ(r.status, 206);
  EXPECT_EQ(r.body, whole.substr(2 << 20));
}

TEST_F(RelayTest, UpstreamRequestsAreBoundedAndGrowingEdgesGoUpstream) {
  const fs::path full = dir / "upstream.bin";
  std::ofstream(full).close();
  fs::resize_file(full, 100'000'000);
  svc.on("GET", "/store/film").file(full.string());
  struct Case {
    bool transferring;
    std::string range;
    std::string upstreamRange;  // empty: answered from disk
    std::string contentRange;
  };
  // An upstream request covers at most kUpstreamMax, 8 MiB: 40000000 + 8388608 - 1 = 48388607.
  // While the download runs, a start within kEdgeWindow, 2 MiB, of the edge goes upstream;
  // 30000000 lies 10000000 bytes before it and stays on disk.
  for (const Case& c : std::vector<Case>{
           {false, "bytes=40000000-", "bytes=40000000-48388607", "bytes 40000000-48388607/100000000"},
           // A download that grows: the last 1 MiB before the edge comes from the upstream.
           {true, "bytes=38951424-", "bytes=38951424-47340031", "bytes 38951424-47340031/100000000"},
           {true, "bytes=30000000-", "", "bytes 30000000-39999999/100000000"},
       }) {
    // The request counts below are for this case alone.
    svc.clearRequests();
    bindRelay(partFile(40'000'000), 100'000'000, fixedUpstream(svc.origin() + "/store/film", 100'000'000),
              c.transferring);
    platform::FullResponse r = get(c.range);
    EXPECT_EQ(r.status, 206) << c.range;
    EXPECT_EQ(r.header("content-range"), c.contentRange) << c.range;
    EXPECT_EQ(static_cast<std::int64_t>(r.body.size()), parseContentRange(c.contentRange)->length());
    auto asked = svc.requests("GET", "/store/film");
    if (c.upstreamRange.empty()) {
      EXPECT_TRUE(asked.empty()) << c.range;
    } else {
      ASSERT_EQ(asked.size(), 1u) << c.range;
      EXPECT_EQ(asked[0].header("range"), c.upstreamRange);
    }
    // The next round truncates the same part file, so this relay stops serving first.
    relay->close();
  }
}

TEST_F(RelayTest, ConcurrentMissesShareOneClaim) {
  const std::string whole = pattern(300'000);
  const fs::path full = dir / "cdn.bin";
  std::ofstream(full, std::ios::binary).write(whole.data(), static_cast<std::streamsize>(whole.size()));
  // The reply is held back so that both misses arrive while the claim is still open.
  auto& claim = svc.on("POST", "/svc/api/premium/stream/claim")
                    .json({{"url", svc.origin() + "/cdn/film"}, {"sessionToken", "s1"}})
                    .hold();
  svc.on("GET", "/cdn/film").file(full.string());
  auto upstream = sessionUpstream(300'000);
  bindRelay(partFile(1000, &whole), 300'000, upstream);
  platform::Request a{.url = relay->url(), .headers = {{"range", "bytes=100000-199999"}}};
  platform::Request b{.url = relay->url(), .headers = {{"range", "bytes=200000-"}}};
  auto first = client.fetch(a);
  auto second = client.fetch(b);
  // Both conditions matter: if the claim were released before the second request was in, that one
  // could find a finished session and sharing would not be tested.
  ASSERT_TRUE(runUntil([&] { return claim.held() == 1 && relay->remoteRequests() == 2; }));
  claim.release();
  EXPECT_EQ(runUntil(first).body, whole.substr(100000, 100000));
  EXPECT_EQ(runUntil(second).body, whole.substr(200000));
  auto claims = svc.requests("POST", "/svc/api/premium/stream/claim");
  ASSERT_EQ(claims.size(), 1u);
  EXPECT_EQ(claims[0].json()["contentId"], 77);
  EXPECT_EQ(claims[0].json()["sizeBytes"], 300000);

  // Closing the upstream releases its session as the relay's.
  svc.on("POST", "/svc/api/premium/stream/close").json(nlohmann::json::object());
  // The request to the service is sent in the background, so its route is set up beforehand and
  // its arrival waited for.
  upstream->close();
  ASSERT_TRUE(reached("POST", "/svc/api/premium/stream/close", 1));
  auto closed = svc.requests("POST", "/svc/api/premium/stream/close")[0].json();
  EXPECT_EQ(closed["sessionToken"], "s1");
  EXPECT_EQ(closed["reason"], "partial-download");
}

TEST_F(RelayTest, UpstreamAnswersThatAreNotARangeNeverReadAsSuccess) {
  // Claimed sessions: a status other than 206 renews once, then goes to the player;
  // a 2xx without the range is 502, not an empty success.
  for (auto [status, want] : std::vector<std::pair<int, int>>{{200, 502}, {204, 502}, {410, 410}, {500, 500}}) {
    // Clears routes and recorded requests, so each status starts from a fresh claim and the counts
    // of one below hold.
    svc.reset();
    StreamApi::resetForTest();
    svc.on("POST", "/svc/api/premium/stream/claim").json({{"url", svc.origin() + "/cdn/a"}, {"sessionToken", "t1"}});
    // Renewal hands out another address, which lets /cdn/a count the tries before it and /cdn/b
    // those after.
    svc.on("POST", "/svc/api/premium/stream/renew").json({{"url", svc.origin() + "/cdn/b"}});
    svc.on("POST", "/svc/api/premium/stream/close").json(nlohmann::json::object());
    // Both addresses fail alike, so renewing cannot help and the outcome has to reach the player.
    svc.on("GET", "/cdn/*").status(status).body(status == 204 ? "" : "whole file");
    bindRelay(partFile(1000), 5000, sessionUpstream(5000));
    platform::FullResponse r = get("bytes=1000-");
    EXPECT_EQ(r.status, want) << status;
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(svc.requests("GET", "/cdn/a").size(), 1u);
    EXPECT_EQ(svc.requests("GET", "/cdn/b").size(), 1u) << "renewed once";
    // A failing media address does not count as a refusal, not even a 410 that survives the
    // renewal.
    EXPECT_FALSE(relay->upstreamRefused());
    relay->close();
  }
}

TEST_F(RelayTest, RefusalsOfTheServiceAndTheStore) {
  // A store address that answers 404 cannot be renewed: refused, 403.
  svc.on("GET", "/store/gone").status(404);
  bindRelay(partFile(1000), 5000, fixedUpstream(svc.origin() + "/store/gone", 5000));
  EXPECT_EQ(get("bytes=1000-").status, 403);
  EXPECT_TRUE(relay->upstreamRefused());
  relay->close();

  // Only a definite refusal of the claim is kept; a passing one is tried again.
  for (auto [status, refused] : std::vector<std::pair<int, bool>>{
           {403, true}, {404, true}, {401, false}, {429, false}, {408, false}, {503, false}}) {
    svc.reset();
    StreamApi::resetForTest();
    svc.on("POST", "/svc/api/premium/stream/claim").status(status).json({{"error", "no"}});
    bindRelay(partFile(1000), 100'000'000, sessionUpstream(100'000'000));
    // 52428800 is far beyond the wait window of a 1000-byte part, so a passing failure returns 503
    // at once and does not hang the test.
    platform::FullResponse r = get("bytes=" + std::to_string(50 << 20) + "-");
    EXPECT_EQ(r.status, refused ? 403 : 503) << status;
    EXPECT_EQ(relay->upstreamRefused(), refused) << status;
    // Taken as a baseline: a kept refusal must add no claim on the second read, a passing one
    // exactly one.
    const std::size_t claims = svc.requests("POST", "/svc/api/premium/stream/claim").size();
    get("bytes=" + std::to_string(50 << 20) + "-");
    EXPECT_EQ(svc.requests("POST", "/svc/api/premium/stream/claim").size(), refused ? claims : claims + 1) << status;
    relay->close();
  }
}

TEST_F(RelayTest, WhilePlayingARequestWaitsForTheUpstreamAndRetries) {
  // Lets the retry pause pass without real waiting.
  base::ScopedFakeClock fake;
  const std::string whole = pattern(200'000);
  const fs::path full = dir / "upstream.bin";
  std::ofstream(full, std::ios::binary).write(whole.data(), static_cast<std::streamsize>(whole.size()));
  auto& route = svc.on("GET", "/store/film");
  // Two connections are dropped before the file is served, which forces two failed tries.
  route.drop().then().drop().then().file(full.string());
  bindRelay(partFile(1000, &whole), 200'000, fixedUpstream(svc.origin() + "/store/film", 200'000));
  relay->markPlaying();
  std::vector<bool> seen;
  auto sub = relay->waiting.listen([&] { seen.push_back(relay->waiting()); });

  platform::Request req{.url = relay->url(), .headers = {{"range", "bytes=150000-"}}};
  auto answer = client.fetch(req);
  ASSERT_TRUE(runUntil([&] { return relay->waiting(); }));
  EXPECT_EQ(relay->waitingRequests(), 1);
  // A request that waits still counts as a remote one.
  EXPECT_EQ(relay->remoteRequests(), 1);
  EXPECT_EQ(route.hits(), 1);
  // One millisecond short of the pause; draining the loop gives a retry that comes too early its
  // chance to show.
  fake->advance(9'999);
  base::drainLoop();
  EXPECT_EQ(route.hits(), 1);
  fake->advance(1);  // the 10 s pause
  ASSERT_TRUE(runUntil([&] { return route.hits() == 2; }));
  // The service is back: no need to wait for the next pause.
  ASSERT_TRUE(runUntil([&] {
    // A second hit means the try reached the service, not that the relay is waiting again. One
    // call could come too soon, so it is repeated on each pass.
    relay->retryNow();
    return answer.done();
  }));
  EXPECT_EQ(route.hits(), 3);
  platform::FullResponse r = runUntil(answer);
  EXPECT_EQ(r.status, 206);
  EXPECT_EQ(r.body, whole.substr(150000));
  EXPECT_EQ(relay->waitingRequests(), 0);
  EXPECT_EQ(relay->remoteRequests(), 0);
  // One change each way: the failed second try must not make the flag flicker.
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(RelayTest, CloseEndsWaitingRequestsWithoutAnAnswer) {
  bindRelay(partFile(1000), 100'000, fixedUpstream("http://127.0.0.1:" + std::to_string(deadPort()) + "/f", 100'000));
  // Starts 1000 bytes past the edge, inside kWaitWindow, so it waits although playing was never
  // marked.
  platform::Request req{.url = relay->url(), .headers = {{"range", "bytes=2000-"}}};
  auto answer = client.fetch(req);
  ASSERT_TRUE(runUntil([&] { return relay->waiting(); }));
  relay->close();
  // Checked before the loop runs again: close itself must clear the flag. The request count below
  // drops later, as the ended tasks finish.
  EXPECT_FALSE(relay->waiting());
  // The connection ends without a status, which the client reports as an error.
  EXPECT_THROW(runUntil(answer), platform::HttpError);
  EXPECT_TRUE(runUntil([&] { return relay->remoteRequests() == 0; }));
}

TEST_F(RelayTest, LibmpvPlaysAFileThatIsStillBeingWritten) {
  const fs::path clip = testing_media::barsClip();
  std::ifstream in(clip, std::ios::binary);
  const std::string whole((std::istreambuf_iterator<char>(in)), {});
  const std::int64_t first = static_cast<std::int64_t>(whole.size()) / 3;
  const fs::path part = partFile(first, &whole);
  // No upstream to be had: the player reads what the test writes.
  bindRelay(
      part, static_cast<std::int64_t>(whole.size()),
      fixedUpstream("http://127.0.0.1:" + std::to_string(deadPort()) + "/f", static_cast<std::int64_t>(whole.size())),
      true);
  std::int64_t written = first;
  // Each time the player waits at the edge, the download writes the next third.
  auto sub = relay->waiting.listen([&] {
    // The listener is also called when waiting ends; only the start of a wait writes more.
    if (!relay->waiting() || written >= static_cast<std::int64_t>(whole.size())) return;
    // The extra byte makes two appends enough despite the rounded division: for 100 bytes, 33 are
    // there at first, then 34 and 33 follow. With plain thirds one byte would be left over.
    std::int64_t more = std::min<std::int64_t>(first + 1, static_cast<std::int64_t>(whole.size()) - written);
    std::ofstream(part, std::ios::binary | std::ios::app).write(whole.data() + written, more);
    written += more;
    // Posted, not called here, because the listener runs while the relay is still announcing its
    // wait. The bytes are on disk by then, and the captured pointer keeps the relay alive until
    // the call.
    base::postToLoop([r = relay] { r->retryNow(); });
  });

  platform::video::Player player;
  // libmpv's null audio output, so no sound device is needed.
  runUntil(player.setProperty("ao", "null"));
  // Does the part of the player screen: from the first position above zero, requests wait for
  // missing data however far from the edge they are.
  auto pos = player.stream.position.connect([&](std::int64_t ms) {
    if (ms > 0) relay->markPlaying();
  });
  runUntil(player.open(relay->url(), {.play = true}));
  ASSERT_TRUE(runUntil([&] { return player.state().completed || player.state().position >= 3500; }, 60000))
      << "position " << player.state().position;
  // Reaching the full size takes two appends, so the player must have waited at the edge and gone
  // on at least twice.
  EXPECT_EQ(written, static_cast<std::int64_t>(whole.size()));
  EXPECT_GT(player.state().duration, 3500);
}

}  // namespace
}  // namespace bl
