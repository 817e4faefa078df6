#pragma once
// PartialDownloadServer: lets libmpv play a download that is not complete on
// disk. The player opens `url()`, a loopback address, and reads the file by
// byte ranges; each range is answered from the file on disk where the bytes are
// there, else through the upstream (the store address or a stream session).
//
//   auto relay = PartialDownloadServer::bind({.path = part, .finishedPath = done,
//                                             .transferring = true, .expectedBytes = size,
//                                             .upstream = upstream});
//   if (relay) player.open(relay->url());
//   ...
//   relay->close();
//
// - Only "/" followed by the 128-bit random token is served; another path, or a
//   Host that is not loopback, gets 404. Every answer is 206 (a request without a
//   usable range is read as "bytes=0-"), 416 past the end, or an error status with
//   an empty body; an upstream that ignores the range (200) or sends nothing (204)
//   is answered 502, never as an empty success that would read as the end of the file.
// - When the upstream cannot be reached, a request near the data on disk (or any
//   request once playing) waits and tries again every 10 s, at once after
//   `retryNow`; `waiting` tells the player screen. Other requests get 503 and set
//   `needsNetwork`.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/event.h"
#include "base/async/task.h"
#include "base/observe/value.h"
#include "features/player/relay/partial_upstream.h"
#include "platform/http/http_client.h"
#include "platform/server/http_server.h"

namespace bl {

struct PartialBind {
  std::string path;                         // the part file, or the finished file when there is none
  std::optional<std::string> finishedPath;  // the name the part file will take
  bool transferring = false;                // the download is running or queued
  std::int64_t expectedBytes = 0;
  std::shared_ptr<PartialUpstream> upstream;
};

class PartialDownloadServer : public std::enable_shared_from_this<PartialDownloadServer> {
 public:
  static constexpr std::int64_t kLocalMax = 16LL << 20;
  static constexpr std::int64_t kUpstreamMax = 8LL << 20;
  static constexpr std::int64_t kEdgeWindow = 2LL << 20;
  static constexpr std::int64_t kWaitWindow = 4LL << 20;
  static constexpr std::int64_t kConnectMs = 15'000;
  static constexpr std::int64_t kHeadMs = 20'000;
  static constexpr std::int64_t kBodyIdleMs = 20'000;
  static constexpr std::int64_t retryEvery = 10'000;
  static constexpr std::int64_t kTotalProbeMs = 3'000;
  static constexpr std::int64_t kGrowthWindowMs = 6'000;

  // None without an upstream, without an expected size, when the file on disk is
  // missing or empty, or when the server cannot listen.
  static std::shared_ptr<PartialDownloadServer> bind(PartialBind options);
  ~PartialDownloadServer();

  // "http://127.0.0.1:PORT/TOKEN"
  std::string url() const;
  // Stops serving: waiting requests end without an answer. Twice does nothing.
  void close();
  // Waiting requests try the upstream at once.
  void retryNow();
  // The player has reported a position above zero.
  void markPlaying() { _playing = true; }

  base::Value<bool> waiting{false};
  int waitingRequests() const { return _waitingRequests; }
  int remoteRequests() const { return _remoteRequests; }
  bool needsNetwork() const { return _needsNetwork; }
  bool upstreamRefused() const { return _upstreamRefused; }
  std::int64_t total() const { return _total; }
  bool closed() const { return _closed; }

 private:
  using Exchange = std::shared_ptr<platform::ServerExchange>;
  struct RetrySignal {
    bool fired = false;
    std::vector<std::shared_ptr<base::Event>> waiters;
  };

  PartialDownloadServer(PartialBind options, std::int64_t existing);

  static base::Task<void> _handle(std::shared_ptr<PartialDownloadServer> self, Exchange ex);
  bool _isOurPath(const std::string& path) const;
  std::optional<std::string> _current() const;
  std::int64_t _length();
  bool _moving() const;
  base::Task<void> _serveLocal(Exchange ex, std::int64_t start, std::int64_t end);
  base::Task<void> _serveRemote(Exchange ex, std::int64_t start, std::int64_t end, std::int64_t diskLength);
  base::Task<std::optional<platform::Response>> _fetch(std::int64_t start, std::int64_t end);
  base::Task<std::optional<std::string>> _sourceUrl(bool refresh);
  base::Task<void> _pass(Exchange ex, platform::Response& answer, std::int64_t start, std::int64_t end);
  base::Task<void> _learnTotal();
  base::Task<void> _learnTotalWithin(std::int64_t ms);
  void _adoptTotal(const std::optional<std::string>& header);
  base::Task<void> _nextTry();
  void _fail(const Exchange& ex, int status);
  platform::Headers _partialHeaders(std::string contentRange) const;

  std::unique_ptr<platform::HttpServer> _server;
  std::string _pathToken;
  std::string _partPath;
  std::optional<std::string> _finishedPath;
  std::int64_t _total = 0;
  bool _totalKnown = false;
  std::string _upstreamUrl;
  std::shared_ptr<PartialUpstream> _upstream;
  bool _closed = false;
  std::unique_ptr<platform::HttpClient> _client;
  std::optional<std::int64_t> _grewAt;
  std::int64_t _largestSeen = 0;
  bool _playing = false;
  int _waitingRequests = 0;
  int _remoteRequests = 0;
  std::shared_ptr<RetrySignal> _retry = std::make_shared<RetrySignal>();
  bool _needsNetwork = false;
  bool _upstreamRefused = false;
};

// 32 lowercase hexadecimal digits from the system's secure random source.
std::string relayToken();

}  // namespace bl
