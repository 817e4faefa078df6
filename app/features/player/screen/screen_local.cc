// Files on this device: a download still transferring plays through the
// loopback relay (the part on disk at once, the rest from the service), is
// reopened when playback stops at the edge of what is downloaded, and a file
// that will not play is described from its state on disk.
#include <cstdio>
#include <filesystem>

#include "core/api/reachability.h"
#include "core/i18n/tr.h"
#include "core/telemetry/qoe_fault.h"
#include "features/player/relay/partial_download_server.h"
#include "features/player/relay/partial_upstream.h"
#include "features/player/screen/screen_state.h"

namespace bl {

// The partial download describes config().localPath only; once the screen plays another path, that
// path is treated as an ordinary file.
bool PlayerScreenState::partialHere() const { return config().localPartial && localPath() == config().localPath; }

bool PlayerScreenState::partialNeedsNetwork() const {
  return partialHere() && _partialServer && _partialServer->needsNetwork();
}

// Returns the address the player should open: the relay's when one could be set up, else the path
// itself, which then plays without the relay.
base::Task<std::string> PlayerScreenState::partialSource(std::string path) {
  // Closes the previous relay even when the new path needs none, so at most one is held at a time.
  closePartialLocal();
  if (!partialHere()) co_return path;
  const PartialDownload& d = *config().localPartial;
  auto upstream = PartialUpstream::create({.channelId = d.channelId,
                                           .messageId = d.messageId,
                                           .contentId = config().contentId,
                                           .title = config().title,
                                           .sizeBytes = d.expectedBytes,
                                           .fixedUrl = d.fromStore() ? std::optional<std::string>(d.url) : std::nullopt});
  std::shared_ptr<PartialDownloadServer> relay;
  // The missing part can come from a store address or from a channel and message pair. With
  // neither, no relay is started.
  if (d.fromStore() || (d.channelId != 0 && d.messageId != 0)) {
    try {
      relay = PartialDownloadServer::bind({.path = d.path,
                                           .finishedPath = d.finalPath,
                                           .transferring = d.transferring,
                                           .expectedBytes = d.expectedBytes,
                                           .upstream = upstream});
    } catch (...) {
      relay.reset();
    }
  }
  // The members do not hold these two objects yet, so closePartialLocal() could not reach them;
  // they have to be closed here.
  if (!relay || !mounted() || _closedForApp) {
    if (relay) relay->close();
    upstream->close();
    co_return path;
  }
  _partialServer = relay;
  _partialUpstream = upstream;
  _partialWaitingSub = relay->waiting.listen([this, a = alive()] {
    if (!a || !_partialServer) return;
    const bool waiting = _partialServer->waiting.get();
    // Rebuilds the screen only when the value changes.
    if (waiting != _partialWaiting && mounted()) setState([&] { _partialWaiting = waiting; });
  });
  _reachabilitySub = Reachability::instance().listen([this, a = alive()] {
    // Once the service is reachable again, the relay is told to retry at once.
    if (a && _partialServer && !Reachability::instance().isUnreachable()) _partialServer->retryNow();
  });
  co_return relay->url();
}

// The subscriptions go first, so that closing the relay cannot call back into the listeners. The
// retry count goes back to 0 as well, which makes the next pause 1 s again.
void PlayerScreenState::closePartialLocal() {
  _partialWaitingSub = {};
  _reachabilitySub = {};
  if (_partialServer) _partialServer->close();
  _partialServer.reset();
  if (_partialUpstream) _partialUpstream->close();
  _partialUpstream.reset();
  _partialWaiting = false;
  _partialRetryTimer.cancel();
  _partialPosition = 0;
  _partialRetries = 0;
  _partialReopenedAt = 0;
}

// Schedules a reopening at the last position after a growing pause. A refusal by the service is
// final and becomes an error instead of a retry.
void PlayerScreenState::partialEndedEarly() {
  if (!_partialServer || !mounted() || _error) return;
  if (_partialServer->upstreamRefused()) {
    setError(tr("The rest of this video can’t be streamed. Let the download finish to watch it all."), false);
    return;
  }
  const std::int64_t resumeAt = _partialPosition;
  const int n = _partialRetries;
  // Pauses run 1, 2, 4, 8 and 16 s for n = 0 to 4, then stay at 30 s. The cap also keeps the shift
  // small however often this repeats.
  const std::int64_t pauseMs = n < 5 ? (std::int64_t{1000} << n) : 30'000;
  _partialRetries = n + 1;
  setState([&] { _partialWaiting = true; });
  _partialRetryTimer.cancel();
  // A weak pointer does not keep a closed relay alive, and comparing it with _partialServer shows
  // whether another relay has taken over. Two empty pointers compare equal, hence the separate
  // test for null.
  std::weak_ptr<PartialDownloadServer> relay = _partialServer;
  _partialRetryTimer = base::Timer::once(pauseMs, [this, resumeAt, relay, a = alive()] {
    if (!a || !mounted() || relay.lock() != _partialServer || !_partialServer || _closedForApp) return;
    base::spawn(base::launch([this, resumeAt, a]() -> base::Task<> {
      setState([&] { _partialWaiting = _partialServer->waiting.get(); });
      _resumePoint = resumeAt;
      _partialReopenedAt = resumeAt;
      co_await videoOutputReady();
      // The relay may have been closed during the wait, so it is tested again before its address
      // is used.
      if (!a || !mounted() || AppClosing::now() || !_partialServer) co_return;
      platform::video::OpenOptions open{.start = resumeAt, .play = true};
      try {
        co_await _player->open(_partialServer->url(), open);
        if (a && _rate != 1) co_await _player->setRate(_rate);
      } catch (...) {
      }
    }));
  });
}

// Picks the message for a file that will not play. Waiting for the network comes first and is not
// recorded as a fault; the other outcomes are.
std::string PlayerScreenState::localDiskFace() {
  if (partialNeedsNetwork()) {
    return tr(
        "This video can’t start from the part that’s downloaded. Connect to the internet, or let the download finish, "
        "and try again.");
  }
  const std::string path = localPath().value_or("");
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec) && !ec;
  std::int64_t size = 0;
  bool readable = false;
  if (exists) {
    size = static_cast<std::int64_t>(std::filesystem::file_size(path, ec));
    // On an error file_size returns the largest unsigned value, which would turn into -1 here.
    if (ec) size = 0;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      char byte;
      // One byte has to be read, so an empty file counts as unreadable.
      readable = std::fread(&byte, 1, 1, f) == 1;
      // fclose stands first so that the file is closed even when the read failed.
      readable = std::fclose(f) == 0 && readable;
    }
  }
  const char* detail = !exists     ? "file_on_disk=missing"
                       : !readable ? "file_on_disk=unreadable"
                                   : "file_on_disk=gave_up";
  QoeFault::record("download_permanent_fail", "player", std::string(detail));
  return localGiveUpComplaint(exists, readable, size);
}

}  // namespace bl
