// The session's moment pictures: scenes at fixed points, and the stretches the
// party reacted to most. The service's claim decides which one client sends each.
#include "features/watch_party/data/party_session.h"

namespace bl::party {

using base::Json;

// The tally belongs to one title, so a reaction after the item changed starts an empty one.
void PartySession::countReaction(std::int64_t bucket) {
  if (!_state) return;
  const std::string key = PartyMoments::titleKey(_state->item);
  if (key != _tallyKey) {
    _tally = MomentTally();
    _tallyKey = key;
  }
  // The bucket is added first, so counting goes on even when no picture can be taken.
  if (_tally.add(bucket) && momentShot && !_stopped) base::spawn(shoot("reaction", bucket));
}

// Can be called often with the current position: it starts work only when live, at a scene point
// not yet taken, and with no other scene running.
void PartySession::scene(double at) {
  if (!_state || !momentShot || !momentLight || _stopped || _sceneRunning || _phase != PartyPhase::live) return;
  if (serverNow() < _noSceneBefore) return;
  const std::optional<std::int64_t> bucket = PartyMoments::sceneBucket(at);
  if (!bucket) return;
  const std::string key = PartyMoments::titleKey(_state->item) + "#" + std::to_string(*bucket);
  if (_scenesTaken.contains(key)) return;
  _sceneRunning = true;
  base::spawn(takeScene(key, *bucket));
}

// Probes the brightness before claiming. A failed probe or a dark picture leaves the scene untaken
// and allows another try after 2 s.
base::Task<> PartySession::takeScene(std::string key, std::int64_t bucket) {
  auto keep = shared_from_this();
  std::optional<double> light;
  try {
    auto probing = momentLight();
    light = co_await probing;
  } catch (...) {
    light.reset();
  }
  if (!light || *light < PartyMoments::kDarkest) {
    _noSceneBefore = serverNow() + 2000;
    _sceneRunning = false;
    co_return;
  }
  // Marked before the shot, so a lost claim or a failed capture is not tried again for this scene.
  _scenesTaken.insert(key);
  try {
    auto shooting = shoot("scene", bucket);
    co_await shooting;
  } catch (...) {
    _sceneRunning = false;
    throw;
  }
  _sceneRunning = false;
}

// Claims first, so only a client granted the bucket goes on to capture and upload.
base::Task<> PartySession::shoot(std::string kind, std::int64_t bucket) {
  auto keep = shared_from_this();
  bool go = false;
  try {
    auto claiming = WatchPartyApi::claimMoment(code, bucket);
    go = co_await claiming;
  } catch (const ApiException&) {
    co_return;
  }
  // The session may have stopped or lost its capture callback during the claim.
  if (!go || _stopped || !momentShot) co_return;
  std::optional<MomentShot> shot;
  try {
    auto grabbing = momentShot();
    shot = co_await grabbing;
  } catch (...) {
    co_return;
  }
  if (!shot || _stopped) co_return;
  if (shot->image.empty() || shot->image.size() > PartyMoments::kMaxImageBytes) co_return;
  // Read before the image is moved into the request, for use in the log.
  const std::size_t bytes = shot->image.size();
  try {
    auto sending = WatchPartyApi::moment(code, bucket, shot->cue, std::move(shot->image), kind);
    co_await sending;
    log("sync", "moment_picture", Json{{"bucket", bucket}, {"bytes", bytes}, {"kind", kind}});
  } catch (const ApiException& e) {
    log("error", "moment_picture_failed", Json{{"status", e.status().value_or(0)}, {"message", e.message()}});
  }
}

}  // namespace bl::party
