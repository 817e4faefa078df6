/*
 * Serves a file that is still being downloaded over local HTTP, as if it were already complete.
 * _handle checks the path and picks a source: _serveLocal sends bytes that are on disk, and
 * _serveRemote gets others from the upstream through _fetch and _pass, waiting and retrying while
 * no answer comes. _length() and _adoptTotal() keep the shared total that ranges are cut to.
 * Requests share ownership of the server while they wait, so close() can run in the middle of one,
 * and _closed is what tells it to stop.
 */
#include "features/player/relay/partial_download_server.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "base/async/clock.h"
#include "base/log/log.h"
#include "features/player/data/byte_range_cache.h"
#include "platform/server/send_file.h"

namespace bl {

namespace {

// Both ends are inclusive, as in HTTP: the first 100 bytes of 5000 read "bytes 0-99/5000".
std::string bytesRange(std::int64_t start, std::int64_t end, std::int64_t total) {
  return "bytes " + std::to_string(start) + "-" + std::to_string(end) + "/" + std::to_string(total);
}

std::optional<std::int64_t> sizeOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return static_cast<std::int64_t>(st.st_size);
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The size of the first of the two files that exists, else 0.
std::int64_t existingLength(const std::string& path, const std::optional<std::string>& finished) {
  // An empty part file still wins and yields 0; the finished file is looked at only when the part
  // file's size cannot be read.
  if (auto s = sizeOf(path)) return *s;
  if (finished)
    if (auto s = sizeOf(*finished)) return *s;
  return 0;
}

// Equal without an early exit, so the time taken tells nothing of the token.
bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

// The current file, opened for one answer: the part file, or the finished file it became.
int openCurrent(const std::string& part, const std::optional<std::string>& finished) {
  int fd = ::open(part.c_str(), O_RDONLY | O_CLOEXEC);
  // Only a missing part file leads to the finished name; other errors are returned as they are.
  // Trying the part name first also covers a rename between the two calls, since the file then has
  // its finished name.
  if (fd < 0 && errno == ENOENT && finished) fd = ::open(finished->c_str(), O_RDONLY | O_CLOEXEC);
  return fd;
}

}  // namespace

// Writes 16 random bytes as 32 hex digits, so a byte 0xa7 becomes "a7". getrandom can be
// interrupted by a signal or give fewer bytes than asked, hence the loop.
std::string relayToken() {
  unsigned char raw[16];
  std::size_t got = 0;
  while (got < sizeof raw) {
    ssize_t n = ::getrandom(raw + got, sizeof raw - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("no secure random source");
    }
    got += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(32);
  for (unsigned char b : raw) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

// Answers null when there is no upstream, the expected size is below 1, no bytes are on disk yet,
// or setting up the server throws.
std::shared_ptr<PartialDownloadServer> PartialDownloadServer::bind(PartialBind options) {
  if (!options.upstream || options.expectedBytes < 1) return nullptr;
  const std::int64_t existing = existingLength(options.path, options.finishedPath);
  if (existing <= 0) return nullptr;
  try {
    auto server = std::shared_ptr<PartialDownloadServer>(new PartialDownloadServer(std::move(options), existing));
    // The handler belongs to the HTTP server, which this object owns, so a strong pointer in it
    // would be a cycle that never frees either. A request locks the pointer and holds it until it
    // is answered.
    std::weak_ptr<PartialDownloadServer> weak = server;
    server->_server->handle([weak](Exchange ex) -> base::Task<void> {
      auto self = weak.lock();
      if (!self) {
        ex->respond(404);
        return base::ready();
      }
      return _handle(std::move(self), std::move(ex));
    });
    return server;
  } catch (const std::exception& e) {
    base::debugLog("relay", std::string("bind failed: ") + e.what());
    return nullptr;
  }
}

// Port 0 lets the system pick a free port, which url() reads back. The total starts as the larger
// of the expected size and the size on disk, and stays an estimate until the upstream names it.
PartialDownloadServer::PartialDownloadServer(PartialBind options, std::int64_t existing)
    : _server(std::make_unique<platform::HttpServer>(
          platform::ServerOptions{.port = 0, .highWaterBytes = kLocalMax, .foreignHostStatus = 404})),
      _pathToken(relayToken()),
      _partPath(std::move(options.path)),
      _finishedPath(std::move(options.finishedPath)),
      _total(std::max(options.expectedBytes, existing)),
      _upstream(std::move(options.upstream)),
      _client(std::make_unique<platform::HttpClient>(
          platform::ClientOptions{.decompress = false, .limits = {.connectMs = kConnectMs}})),
      _largestSeen(existing) {
  // A transfer under way counts as growing from the start, before _length() has seen the file get
  // bigger.
  if (options.transferring) _grewAt = base::clock().nowMs();
}

PartialDownloadServer::~PartialDownloadServer() { close(); }

std::string PartialDownloadServer::url() const {
  return "http://127.0.0.1:" + std::to_string(_server->port()) + "/" + _pathToken;
}

void PartialDownloadServer::close() {
  if (_closed) return;
  // Set before the waiters are woken, so that a request returning from _nextTry() ends instead of
  // fetching again. The destructor calls close() as well, hence the early return.
  _closed = true;
  retryNow();
  _client->abortAll();
  _server->close();
  waiting.set(false);
}

// Wakes the requests waiting in _nextTry(). A signal fires once and the next wait puts a new one
// in its place. The local pointer and the moved list keep this loop valid even if a woken request
// waits again at once.
void PartialDownloadServer::retryNow() {
  auto signal = _retry;
  if (signal->fired) return;
  signal->fired = true;
  auto waiters = std::move(signal->waiters);
  for (auto& w : waiters) w->set();
}

bool PartialDownloadServer::_isOurPath(const std::string& path) const {
  return path.size() == _pathToken.size() + 1 && path[0] == '/' && sameText(path.substr(1), _pathToken);
}

std::optional<std::string> PartialDownloadServer::_current() const {
  if (exists(_partPath)) return _partPath;
  if (_finishedPath && exists(*_finishedPath)) return _finishedPath;
  return std::nullopt;
}

std::int64_t PartialDownloadServer::_length() {
  std::optional<std::string> current = _current();
  if (!current) return 0;
  std::int64_t size = sizeOf(*current).value_or(0);
  // Growth is noticed only when somebody measures, so _moving() depends on these calls.
  if (size > _largestSeen) {
    _largestSeen = size;
    _grewAt = base::clock().nowMs();
  }
  // An estimated total gives way to a larger file, a known one does not: with 1200 bytes on disk,
  // an estimate of 1000 becomes 1200, while a known 1000 caps the answer at 1000.
  if (!_totalKnown && size > _total) _total = size;
  return std::min(size, _total);
}

bool PartialDownloadServer::_moving() const { return _grewAt && base::clock().nowMs() - *_grewAt < kGrowthWindowMs; }

platform::Headers PartialDownloadServer::_partialHeaders(std::string contentRange) const {
  return {{"content-type", "application/octet-stream"},
          {"accept-ranges", "bytes"},
          {"content-range", std::move(contentRange)}};
}

void PartialDownloadServer::_fail(const Exchange& ex, int status) { ex->respond(status); }

base::Task<void> PartialDownloadServer::_handle(std::shared_ptr<PartialDownloadServer> self, Exchange ex) {
  if (!self->_isOurPath(ex->request().path)) {
    self->_fail(ex, 404);
    co_return;
  }
  if (self->_closed) {
    ex->drop();
    co_return;
  }
  try {
    std::optional<std::string> rangeHeader = ex->request().header("range");
    std::optional<ByteRangeRequest> range =
        parseRangeHeader(rangeHeader ? std::optional<std::string_view>(*rangeHeader) : std::nullopt);
    const std::int64_t start = range ? range->start : 0;
    std::optional<std::int64_t> end = range ? range->end : std::nullopt;

    std::int64_t length = self->_length();
    // The estimate may be too small, so a start beyond it is checked with the upstream before it
    // is answered with 416.
    if (start >= self->_total && !self->_totalKnown) {
      auto learning = self->_learnTotalWithin(kTotalProbeMs);
      co_await learning;
      if (self->_closed) {
        ex->drop();
        co_return;
      }
      // Measured again, as both the file and the total may have changed during the wait.
      length = self->_length();
    }
    // Inclusive: with a total of 1000, an open end and an end of 5000 both become 999.
    std::int64_t last = std::min(end.value_or(self->_total - 1), self->_total - 1);
    if (start >= self->_total) {
      ex->respond(416, {{"content-range", "bytes */" + std::to_string(self->_total)}});
      co_return;
    }
    // With 600 of 1000 bytes on disk, a start at 700 has nothing local and goes upstream. A start
    // at 550 for all the rest goes upstream too, if 50 is below kEdgeWindow and the file has
    // lately grown. Otherwise the disk answers, up to byte 599 at most, and the player has to ask
    // again for what follows.
    if (start >= length) {
      auto remote = self->_serveRemote(ex, start, last, length);
      co_await remote;
    } else if (last >= length && length - start < kEdgeWindow && self->_moving()) {
      auto remote = self->_serveRemote(ex, start, last, length);
      co_await remote;
    } else {
      auto local = self->_serveLocal(ex, start, std::min(last, length - 1));
      co_await local;
    }
  } catch (const platform::ClientGone&) {
    // The player hung up.
  } catch (const std::exception& e) {
    if (!ex->gone()) base::debugLog("relay", std::string("answer cut: ") + e.what());
    // The headers may already be out, when an error status can no longer be sent, so the
    // connection is dropped.
    ex->drop();
  }
}

// The bytes go from the file to the connection without passing through the
// relay (sendfile); the file stays open, so a rename onto the finished name
// during the answer changes nothing.
base::Task<void> PartialDownloadServer::_serveLocal(Exchange ex, std::int64_t start, std::int64_t end) {
  auto self = shared_from_this();
  // One answer carries at most kLocalMax bytes; the minus one is there because end is inclusive.
  end = std::min(end, start + kLocalMax - 1);
  const int fd = openCurrent(_partPath, _finishedPath);
  // Caught in _handle, which drops the connection.
  if (fd < 0) throw std::runtime_error("gone");
  // Closes the file once the sending is over, also when it throws.
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  auto sending =
      platform::sendFile(ex, 206, _partialHeaders(bytesRange(start, end, _total)), fd, start, end - start + 1);
  co_await sending;
}

base::Task<void> PartialDownloadServer::_serveRemote(Exchange ex, std::int64_t start, std::int64_t end,
                                                     std::int64_t diskLength) {
  auto self = shared_from_this();
  ++_remoteRequests;
  // The upstream is asked for at most kUpstreamMax bytes, while a later local answer is still cut
  // from the full end.
  const std::int64_t upstreamEnd = std::min(end, start + kUpstreamMax - 1);
  bool waited = false;
  // Takes back the counts on every way out, exceptions included. waited is a reference because it
  // is set only later, and the waiting value falls when the last waiting request leaves. self is
  // declared earlier and so outlives this.
  struct Leave {
    PartialDownloadServer* s;
    bool& waited;
    ~Leave() {
      --s->_remoteRequests;
      if (waited && --s->_waitingRequests == 0 && !s->_closed) s->waiting.set(false);
    }
  } leave{this, waited};

  while (true) {
    // A player that went away while this waited needs no answer either.
    if (_closed || ex->gone()) co_return;
    // During a wait the download may have reached start, so the disk is tried before the network.
    // On the first pass _handle has only just measured it.
    if (waited) {
      const std::int64_t now = _length();
      if (start < now) {
        auto local = _serveLocal(ex, start, std::min(end, now - 1));
        co_await local;
        co_return;
      }
    }
    auto fetching = _fetch(start, upstreamEnd);
    std::optional<platform::Response> answer = co_await fetching;
    if (_closed || ex->gone()) {
      if (answer) answer->close();
      co_return;
    }
    if (answer && answer->status() == 206) {
      auto passing = _pass(ex, *answer, start, upstreamEnd);
      co_await passing;
      co_return;
    }
    if (answer) {
      const int status = answer->status();
      auto draining = answer->drain();
      co_await draining;
      // A success without the range would read as the end of the file.
      _fail(ex, status >= 200 && status < 300 ? 502 : status);
      co_return;
    }
    if (_upstreamRefused) {
      _fail(ex, 403);
      co_return;
    }
    // No answer came and the upstream did not refuse. While _playing is false, a start more than
    // kWaitWindow past the bytes that were on disk when the request came gets a 503 at once; a
    // nearer one waits for the download to reach it.
    if (!_playing && start > diskLength + kWaitWindow) {
      _needsNetwork = true;
      _fail(ex, 503);
      co_return;
    }
    // Counted once per request, however many rounds it waits.
    if (!waited) {
      waited = true;
      ++_waitingRequests;
      waiting.set(true);
    }
    auto pause = _nextTry();
    co_await pause;
  }
}

// Waits for retryNow() or for retryEvery to pass, whichever comes first. A signal that has fired
// is replaced, because retryNow() skips it and would never wake a waiter added to it.
base::Task<void> PartialDownloadServer::_nextTry() {
  auto self = shared_from_this();
  if (_retry->fired) _retry = std::make_shared<RetrySignal>();
  auto wake = std::make_shared<base::Event>();
  _retry->waiters.push_back(wake);
  base::Timer timer = base::Timer::once(retryEvery, [wake] { wake->set(); });
  co_await wake->wait();
}

// Reuses the last address unless a refresh is asked for. A refusal is remembered and makes
// _serveRemote answer 403 instead of waiting; being offline leaves no mark, so the request tries
// again.
base::Task<std::optional<std::string>> PartialDownloadServer::_sourceUrl(bool refresh) {
  auto self = shared_from_this();
  if (!refresh && !_upstreamUrl.empty()) co_return _upstreamUrl;
  auto asking = _upstream->url(refresh);
  UpstreamAnswer answer = co_await asking;
  switch (answer.kind) {
    case UpstreamAnswer::Kind::url:
      _upstreamUrl = answer.url;
      co_return answer.url;
    case UpstreamAnswer::Kind::refused:
      _upstreamRefused = true;
      co_return std::nullopt;
    case UpstreamAnswer::Kind::offline:
      co_return std::nullopt;
  }
  co_return std::nullopt;
}

// Sends at most two requests. Anything but a 206 at first may mean a stale address, so a fresh one
// is fetched and tried once, and that answer is returned whatever its status. None means that no
// address was given, the request failed or the server closed.
base::Task<std::optional<platform::Response>> PartialDownloadServer::_fetch(std::int64_t start, std::int64_t end) {
  auto self = shared_from_this();
  auto first = _sourceUrl(false);
  std::optional<std::string> address = co_await first;
  for (int attempt = 0; address; ++attempt) {
    if (_closed) co_return std::nullopt;
    std::optional<platform::Response> answer;
    try {
      platform::Request req{.url = *address,
                            .range = platform::ByteRange{start, end},
                            .limits = {.connectMs = kConnectMs, .headMs = kHeadMs, .bodyIdleMs = kBodyIdleMs}};
      auto sending = _client->send(req);
      answer = co_await sending;
    } catch (const std::exception&) {
      co_return std::nullopt;
    }
    if (answer->status() == 206 || attempt == 1) co_return answer;
    auto draining = answer->drain();
    co_await draining;
    auto fresh = _sourceUrl(true);
    address = co_await fresh;
  }
  co_return std::nullopt;
}

base::Task<void> PartialDownloadServer::_pass(Exchange ex, platform::Response& answer, std::int64_t start,
                                              std::int64_t end) {
  std::optional<std::string> range = answer.header("content-range");
  _adoptTotal(range);
  std::string contentRange = range ? *range : bytesRange(start, end, _total);
  std::optional<std::int64_t> length = answer.contentLength();
  // A negative length is treated as unknown.
  if (length && *length < 0) length.reset();
  ex->begin(206, _partialHeaders(std::move(contentRange)), length);
  while (true) {
    auto next = answer.next();
    std::optional<std::string> chunk = co_await next;
    if (!chunk) break;
    // Each write is awaited before the next chunk is read, so a slow player holds the upstream
    // back and chunks do not pile up here.
    auto writing = ex->write(std::move(*chunk));
    co_await writing;
  }
  ex->finish();
}

void PartialDownloadServer::_adoptTotal(const std::optional<std::string>& header) {
  std::optional<ContentRange> range =
      parseContentRange(header ? std::optional<std::string_view>(*header) : std::nullopt);
  // A header that does not parse leaves the total as it was.
  if (!range) return;
  _total = range->total;
  _totalKnown = true;
}

// Asks for byte 0 alone, because the Content-Range of a 206 names the full size: "bytes 0-0/5000"
// gives 5000. On a failure the estimate stands.
base::Task<void> PartialDownloadServer::_learnTotal() {
  auto self = shared_from_this();
  try {
    auto source = _sourceUrl(false);
    std::optional<std::string> address = co_await source;
    if (!address || _closed) co_return;
    platform::Request req{.url = *address,
                          .range = platform::ByteRange{0, 0},
                          .limits = {.connectMs = kConnectMs, .headMs = kHeadMs, .bodyIdleMs = kBodyIdleMs}};
    auto sending = _client->send(req);
    platform::Response answer = co_await sending;
    auto draining = answer.drain();
    co_await draining;
    if (answer.status() == 206) _adoptTotal(answer.header("content-range"));
  } catch (...) {
  }
}

// Limits the wait, not the probe: if the timer fires first, _learnTotal() goes on with its own
// share of the server and can still adopt the total for later requests.
base::Task<void> PartialDownloadServer::_learnTotalWithin(std::int64_t ms) {
  auto done = std::make_shared<base::Event>();
  auto self = shared_from_this();
  base::spawn(base::launch([self, done]() -> base::Task<void> {
    auto learning = self->_learnTotal();
    co_await learning;
    done->set();
  }));
  base::Timer limit = base::Timer::once(ms, [done] { done->set(); });
  co_await done->wait();
}

}  // namespace bl
