// The stream player screen in a watch party and beside a TV: the party steers
// the engine and hears the viewer's own play, pause, seeks and picks; it may
// close the screen to follow the party. A TV that can take the title is
// offered in the controls, and sending it leaves the screen for the remote.
#include "features/player/data/catalogue_subtitles.h"
#include "features/player/data/language_codes.h"
#include "features/player/stream/stream_player_state.h"

namespace bl {

void StreamPlayerScreenState::joinParty(const std::shared_ptr<NativeVideo>& engine) {
  const StreamPlayerArgs& in = args();
  _party = StreamScreenHooks::joinParty(StreamPartyJoin{
      .contentId = in.contentId,
      .place = in.place,
      .label = in.episodeLabel,
      .timelineOffset = in.playback ? in.playback->timelineOffset : 0,
      .engine = engine,
      .closeForParty =
          [this, a = _alive.guard()] {
            if (a) closeForParty();
          },
      .locked = &_locked,
      .showing = [this, a = _alive.guard()] { return a && mounted() && !_leaving; },
      .captionLines = [this, a = _alive.guard()] { return a ? captionLines() : std::vector<std::string>{}; },
      .rebuild =
          [this, a = _alive.guard()] {
            if (a && mounted() && !_leaving) setState();
          }});
  if (partyJoined() && mounted()) setState();
}

void StreamPlayerScreenState::closeForParty() {
  if (_closingForParty) return;
  _closingForParty = true;
  base::spawn(base::launch([this, a = _alive.guard()]() -> base::Task<> {
    if (_inPip) {
      auto leavingPip = exitPip();
      co_await leavingPip;
    }
    if (a && mounted()) leave(exitWith("back"));
  }));
}

void StreamPlayerScreenState::reportPlayPause() {
  if (_video && _party.viewerPlayPause) _party.viewerPlayPause(_video->playing());
}

bool StreamPlayerScreenState::tvOffered() const {
  // The party's own title stays with the party.
  return _canCast && !partyJoined() && StreamScreenHooks::playOnTv;
}

base::Task<> StreamPlayerScreenState::playOnTv() {
  if (!_video || !args().contentId) co_return;
  auto a = _alive.guard();
  _controlsLink.wake();
  const StreamPlayerArgs& in = args();
  StreamTvSend send{.contentId = *in.contentId,
                    .title = in.title,
                    .poster = in.poster,
                    .positionMs = _video->position(),
                    .place = in.place,
                    .seriesIndex = in.series ? in.series->index : 0,
                    .audioLanguage = canonicalLanguage(hearing())};
  if (in.series) send.seasonKey = in.series->seasonKey;
  if (_subRow || _hasSubs) send.subtitles = _subRow ? subtitleLanguageBase(_subRow->language) : "off";
  auto choosing = StreamScreenHooks::playOnTv(context(), std::move(send));
  const bool chosen = co_await choosing;
  if (chosen && a && mounted()) leave(exitWith("back"));
}

}  // namespace bl
