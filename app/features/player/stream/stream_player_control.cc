// The stream screen's control face: the engine's place and state, and the
// commands a watch party or a TV remote steers it with. They move the engine
// without telling the party back, since the party is what steers them.
#include "features/player/stream/stream_player_state.h"

namespace bl {

std::int64_t StreamPlayerScreenState::position() const { return _video ? _video->position() : _position; }

std::int64_t StreamPlayerScreenState::duration() const { return _video ? _video->duration() : 0; }

bool StreamPlayerScreenState::playing() const { return _video && _video->playing(); }

double StreamPlayerScreenState::rate() const { return _rate; }

PlayingItem StreamPlayerScreenState::item() const {
  PlayingItem item{.contentId = args().contentId, .title = args().title};
  if (args().series) {
    item.seasonKey = args().series->seasonKey;
    item.episodeIndex = args().series->index;
  }
  return item;
}

base::Task<bool> StreamPlayerScreenState::seek(std::int64_t positionMs) {
  if (!_video) co_return false;
  std::shared_ptr<NativeVideo> engine = _video;
  auto a = _alive.guard();
  noteSeek(positionMs);
  const bool landed = co_await engine->seekSafely(positionMs);
  if (a) publishState();
  co_return landed;
}

base::Task<> StreamPlayerScreenState::pause() {
  if (std::shared_ptr<NativeVideo> engine = _video) co_await engine->pause();
}

base::Task<> StreamPlayerScreenState::play() {
  if (std::shared_ptr<NativeVideo> engine = _video) co_await engine->play();
}

base::Task<> StreamPlayerScreenState::setRate(double rate) {
  if (mounted()) setState([&] { _rate = rate; });
  publishState();
  if (std::shared_ptr<NativeVideo> engine = _video) co_await engine->setRate(rate);
}

void StreamPlayerScreenState::listenForFace(NativeVideo& e) {
  auto a = _alive.guard();
  auto changed = [this, a](auto) {
    if (a) publishState();
  };
  _engineSubs.push_back(e.playingEvents.connect(changed));
  _engineSubs.push_back(e.durationEvents.connect(changed));
}

}  // namespace bl
