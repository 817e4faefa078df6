/*
 * Plays a partly downloaded file through a loopback relay and starts it again when playback stops
 * at the end of the bytes available. The address from open() goes to the player; played() keeps
 * the latest position, endedEarly() schedules a retry there, and reopenAt() opens the same relay
 * address again. Relay, upstream, subscriptions and retry state belong to one opening, and close()
 * drops them together, which is why open() begins with it.
 */
#include "features/player/screen/local_source.h"

#include <cstdio>
#include <filesystem>

#include "core/api/reachability.h"
#include "core/i18n/tr.h"
#include "core/mac_window.h"
#include "core/telemetry/qoe_fault.h"
#include "features/player/data/playback_connection.h"
#include "features/player/relay/partial_download_server.h"
#include "features/player/relay/partial_upstream.h"
#include "features/player/screen/player_screen.h"
#include "platform/video/player.h"

namespace bl {

LocalSource::LocalSource(LocalSourceHost& host) : _host(host) {}
LocalSource::~LocalSource() { close(); }

bool LocalSource::partialHere() const {
  const PlayerScreenConfig& c = _host.config();
  return c.localPartial && _host.playingPath() == c.localPath;
}

bool LocalSource::needsNetwork() const { return partialHere() && _server && _server->needsNetwork(); }

base::Task<std::string> LocalSource::open(std::string path) {
  close();
  if (!partialHere()) co_return path;
  const PlayerScreenConfig& c = _host.config();
  const PartialDownload& d = *c.localPartial;
  auto upstream =
      PartialUpstream::create({.channelId = d.channelId,
                               .messageId = d.messageId,
                               .contentId = c.contentId,
                               .title = c.title,
                               .sizeBytes = d.expectedBytes,
                               .fixedUrl = d.fromStore() ? std::optional<std::string>(d.url) : std::nullopt});
  std::shared_ptr<PartialDownloadServer> relay;
  // The relay needs a source for the missing bytes: a store address, or a channel and message id
  // that are both non-zero. With neither, the caller gets the plain path.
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
  // Relay and upstream are still locals here, out of close()'s reach, so this branch closes them
  // itself. A bind that threw also lands here, as a null relay.
  if (!relay || !_host.mounted()) {
    if (relay) relay->close();
    upstream->close();
    co_return path;
  }
  _server = relay;
  _upstream = upstream;
  _waitingSub = relay->waiting.listen([this, a = _alive.guard()] {
    if (!a || !_server) return;
    const bool waiting = _server->waiting.get();
    if (waiting != _waiting && _host.mounted()) {
      _waiting = waiting;
      _host.changed();
    }
  });
  _reachabilitySub = Reachability::instance().listen([this, a = _alive.guard()] {
    if (a && _server && !Reachability::instance().isUnreachable()) _server->retryNow();
  });
  co_return relay->url();
}

void LocalSource::close() {
  // The listeners go before the relay closes, so nothing it emits while closing can reach them.
  _waitingSub = {};
  _reachabilitySub = {};
  if (_server) _server->close();
  _server.reset();
  if (_upstream) _upstream->close();
  _upstream.reset();
  _waiting = false;
  _retryTimer.cancel();
  _position = 0;
  _retries = 0;
  _reopenedAt = 0;
}

void LocalSource::played(std::int64_t positionMs) {
  // A position of 0 is dropped, so a player starting afresh does not erase the place to resume at.
  if (positionMs <= 0 || !_server) return;
  _server->markPlaying();
  _position = positionMs;
  // After a reopen at 3,000 ms the count is cleared from 63,001 ms on; 63,000 is not yet enough.
  if (_retries > 0 && positionMs > _reopenedAt + 60'000) _retries = 0;
}

void LocalSource::endedEarly() {
  if (!_server || !_host.mounted() || _host.errorShown()) return;
  if (_server->upstreamRefused()) {
    _host.showError(tr("The rest of this video can’t be streamed. Let the download finish to watch it all."), false);
    return;
  }
  const std::int64_t resumeAt = _position;
  const int n = _retries;
  // Retries 0 to 4 wait 1, 2, 4, 8 and 16 s, later ones 30 s. The bound on n also keeps the shift
  // small however long the retries go on.
  const std::int64_t pauseMs = n < 5 ? (std::int64_t{1000} << n) : 30'000;
  _retries = n + 1;
  _waiting = true;
  _host.changed();
  _retryTimer.cancel();
  std::weak_ptr<PartialDownloadServer> relay = _server;
  _retryTimer = base::Timer::once(pauseMs, [this, resumeAt, relay, a = _alive.guard()] {
    // The weak pointer ties this retry to its own relay: after a close() or a new open() it no
    // longer matches. The last test is needed because two null pointers would compare equal.
    if (!a || !_host.mounted() || relay.lock() != _server || !_server) return;
    reopenAt(resumeAt);
  });
}

void LocalSource::reopenAt(std::int64_t resumeAt) {
  base::spawn(base::launch([this, resumeAt, a = _alive.guard()]() -> base::Task<> {
    _waiting = _server->waiting.get();
    _host.changed();
    _host.setResumePoint(resumeAt);
    _reopenedAt = resumeAt;
    co_await _host.videoOutputReady();
    // The screen may have closed during the wait, so the guard is tested before any member is
    // touched.
    if (!a || !_host.mounted() || AppClosing::now() || !_server) co_return;
    platform::video::Player& player = _host.player();
    platform::video::OpenOptions open{.start = resumeAt, .play = true};
    try {
      co_await player.open(_server->url(), open);
      if (const double rate = _host.playbackRate(); a && rate != 1) co_await player.setRate(rate);
    } catch (...) {
    }
  }));
}

std::string LocalSource::diskFace() {
  if (needsNetwork()) {
    return tr(
        "This video can’t start from the part that’s downloaded. Connect to the internet, or let the download finish, "
        "and try again.");
  }
  const std::string path = _host.playingPath().value_or("");
  std::error_code ec;
  const bool exists = std::filesystem::exists(path, ec) && !ec;
  std::int64_t size = 0;
  bool readable = false;
  if (exists) {
    size = static_cast<std::int64_t>(std::filesystem::file_size(path, ec));
    if (ec) size = 0;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
      char byte;
      // Reading one byte proves more than opening does: an empty file exists and opens, yet is
      // reported as unreadable with size 0.
      readable = std::fread(&byte, 1, 1, f) == 1;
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
