// The panels the controls' buttons open, joined to the screen: the presenter
// the screen's own panels go through, the tracks panel with the screen's
// tracks and choices, the sleep timer and the episode browser. Each opens over
// the picture and applies the pick through the screen's own functions.
#include "base/log/log.h"
#include "features/player/data/audio_language.h"
#include "features/player/data/language_codes.h"
#include "features/player/data/subtitle_language_prefs.h"
#include "features/player/screen/screen_parts.h"
#include "features/player/screen/screen_state.h"
#include "features/player/sheets/player_panels.h"
#include "features/player/sheets/track_labels.h"

namespace bl {

namespace {

using platform::video::SubtitleTrack;

// The colour is a plain value in the screen's own style and a ui::Color in the panel's.
// setSubStyle copies the same four fields back the other way, so a field added to one needs adding
// to the other, or a change made in the panel would drop it.
SubtitleStyle panelStyle(const CaptionStyle& s) {
  return {.fontSize = s.size, .backgroundOpacity = s.backgroundOpacity, .lift = s.lift, .color = ui::Color(s.color)};
}

ui::Ref framedBody(const PlayerPanelRequest& request, ui::Context& panel) {
  // The close callback holds the panel's context by reference, so the body may use it only while
  // that panel is up. Whatever JSON value it is given becomes the panel's answer.
  ui::Ref body = request.body([&panel](base::Json value) { closePlayerPanel(panel, std::move(value)); });
  // A body without a title draws its own frame (the title details).
  if (request.title.empty()) return body;
  return PlayerPanel({.title = request.title, .content = std::move(body)});
}

}  // namespace

// The four openers return nothing, so each starts its task and comes straight back. present
// returns its task instead, because showPanel waits on it for the answer. All five capture a bare
// this and so must not be called after the screen state is gone.
void PlayerScreenState::joinPanels() {
  _panelCalls.present = [this](PlayerPanelRequest request) { return presentPanel(std::move(request)); };
  _panelCalls.subtitles = [this] { base::spawn(pickTracks(TracksSection::subtitles)); };
  _panelCalls.audio = [this] { base::spawn(pickTracks(TracksSection::audio)); };
  _panelCalls.episodes = [this] { base::spawn(pickEpisode()); };
  _panelCalls.sleepTimer = [this] { base::spawn(pickSleepTimer()); };
}

// Counted over the picture by showPanel, which every request goes through.
base::Task<std::optional<base::Json>> PlayerScreenState::presentPanel(PlayerPanelRequest request) {
  // Read before the call, since the request itself moves into the lambda. The lambda then owns the
  // request, and its body callback lives as long as the builder that uses it.
  const double width = request.maxWidth;
  return showPlayerPanel<base::Json>(
      context(), [request = std::move(request)](ui::Context& panel) { return framedBody(request, panel); }, width);
}

// Built afresh on each call from the player's present track list, the stream options and the
// current option, so the answer can change once another file is open.
std::vector<AudioChoice> PlayerScreenState::audioChoicesNow() const {
  std::vector<PlayerAudioTrack> audio;
  for (const auto& track : _player->state().tracks.audio) audio.push_back({track.id, track.language});
  return audioChoices(_options, current(), audio);
}

// The held language counts only if one of the present choices carries it. With choices en and de
// and fr held, the loop finds no match and the language of the playing track is returned in
// canonical form.
std::optional<std::string> PlayerScreenState::audioLanguageInForce() const {
  for (const AudioChoice& choice : audioChoicesNow()) {
    if (choice.code == _parts->tracks.audioLanguage()) return choice.code;
  }
  return canonicalLanguage(_player->state().track.audio.language);
}

// The input is a snapshot taken at opening. Style, delays, dialogue-only and audio language are
// applied by callbacks while the panel is still up; the track pick alone waits until it has
// closed.
base::Task<> PlayerScreenState::pickTracks(TracksSection section) {
  if (!mounted()) co_return;
  // Taken before the first wait, because the screen can be disposed during it. The callbacks carry
  // their own copy and test it before they touch any member.
  auto a = alive();
  _link.wake();
  const bool subtitles = section == TracksSection::subtitles;
  ui::Context& cx = context();
  TracksPanelInput input{
      .section = section,
      .player = _player.get(),
      .onAddSubtitle = [this, a](SubtitleTrack track, AddSubtitleOptions o) -> base::Task<std::optional<std::string>> {
        // With the screen gone the caller still gets a task it can await, one that is already
        // finished with an empty result.
        if (!a) return base::ready(std::optional<std::string>{});
        return _parts->subtitles.add(std::move(track),
                                     {.fromLibrary = o.fromLibrary, .replacing = std::move(o.replacing)});
      },
      .libraryTracks = _parts->library.listed(),
      .onLibraryPick =
          [this, a](CatalogueSubTrack track) {
            return a ? _parts->library.pick(std::move(track)) : base::ready(std::optional<std::string>{});
          },
      .subtitleLanguages = _parts->tracks.subtitleLanguages(),
      .subtitlesOn = _parts->tracks.captionsOn(),
      .dialogueOnly = _parts->tracks.dialogueOnly(),
      .onDialogueOnly =
          [this, a](bool on) {
            if (a) base::spawn(_parts->tracks.setDialogueOnly(on));
          },
      .style = panelStyle(_subStyle),
      .onStyle =
          [this, a](const SubtitleStyle& style) {
            if (a) setSubStyle(style);
          },
      .subDelay = _parts->tracks.subDelay(),
      .onSubDelay =
          [this, a](double s) {
            if (a) base::spawn(_parts->tracks.setSubDelay(s));
          },
      .audioDelay = _parts->tracks.audioDelay(),
      .onAudioDelay =
          [this, a](double s) {
            if (a) base::spawn(_parts->tracks.setAudioDelay(s));
          },
      .audioChoices = audioChoicesNow(),
      .audioLanguage = audioLanguageInForce(),
      .onAudioChoice =
          [this, a](AudioChoice choice) {
            if (a) base::spawn(pickAudioLanguage(std::move(choice)));
          },
      .onReport = [this, a](PlaybackProblem problem) { return a && _parts->reportProblem(problem); },
  };
  // The captions move aside while the subtitles panel covers the right of the picture.
  if (subtitles) setState([&] { _panelCover = playerPanelCover(cx, TracksPanelMetrics::maxWidthOf(cx)); });
  std::optional<TrackPick> pick;
  {
    // The block ends the count as soon as the panel closes, before the pick is applied, as
    // applying it waits on the player. The pick is declared outside so that it outlives the block.
    OverPicture over(*this);
    auto shown = showTracksPanel(cx, std::move(input));
    pick = co_await shown;
  }
  if (!a) co_return;
  // Stays above the test for a pick: a panel closed without one must also give the captions their
  // place back.
  if (subtitles && mounted()) setState([&] { _panelCover.reset(); });
  if (!pick) co_return;
  auto applying = applyTrackPick(std::move(*pick));
  co_await applying;
}

// Audio goes first, then subtitles, and either may be absent. A pick with audio alone ends after
// the audio switch.
base::Task<> PlayerScreenState::applyTrackPick(TrackPick pick) {
  auto a = alive();
  if (pick.audio) {
    // Noted before the switch is awaited, so the preference stands even if the player fails to
    // change track.
    _parts->tracks.notePreferredAudio(canonicalLanguage(pick.audio->language));
    auto selecting = _player->setAudioTrack(*pick.audio);
    co_await selecting;
  }
  if (!pick.subtitle || !a) co_return;
  const SubtitleTrack track = *pick.subtitle;
  const bool off = track.id == "no";
  // A track with its own address or data came from outside the playing file. Such a track, like
  // the off choice, is not carried as one of the file's tracks.
  const bool added = track.uri || track.data;
  _parts->subtitles.picked(track);
  _parts->tracks.carry(off || added ? std::nullopt : std::optional<SubtitleTrack>(track));
  // Off or a track of the file replaces the choice saved for this title with none. An added track
  // leaves the saved choice as it is.
  if (!added && _contentId) base::spawn(CatalogueSubChoice::save(*_contentId, std::nullopt));
  auto selecting = _player->setSubtitleTrack(track);
  co_await selecting;
  if (!a) co_return;
  // Reached only after the player has taken the track, so a failed switch does not count as a
  // choice of captions.
  _parts->tracks.captionsChosen(off);
  if (!off) co_return;
  // Only the off choice gets this far; for any other track the work ended one line up. The flag is
  // cleared before the call, so warming does not find it still set from earlier.
  _warmedThisOpen = false;
  co_await _parts->tracks.warmSubtitles();
}

// A language can be reached in two ways: by a track in the playing file, or by switching to
// another option that has it. The preference is noted first, so it holds for both.
base::Task<> PlayerScreenState::pickAudioLanguage(AudioChoice choice) {
  _parts->tracks.notePreferredAudio(choice.code);
  // A choice marked as in this file but without a track id also takes the option route. If it has
  // no option either, noting the language is all that happens.
  if (!choice.inCurrentFile || !choice.trackId) {
    if (choice.option) co_await switchQualityTo(*choice.option);
    co_return;
  }
  // The panel's list may be old by now, so the id is looked up among the player's present tracks.
  // If it is no longer there, the loop runs out and the sound stays as it was.
  for (const platform::video::AudioTrack& track : _player->state().tracks.audio) {
    if (track.id != *choice.trackId) continue;
    auto applying = applyTrackPick({.audio = track});
    co_await applying;
    // Leaves the loop straight after the wait. The player's track list may have changed meanwhile,
    // so stepping further through it would not be sound.
    co_return;
  }
}

void PlayerScreenState::setSubStyle(const SubtitleStyle& style) {
  if (!mounted()) return;
  setState([&] {
    _subStyle = {.size = style.fontSize,
                 .backgroundOpacity = style.backgroundOpacity,
                 .lift = style.lift,
                 .color = style.color.argb};
  });
}

base::Task<> PlayerScreenState::pickSleepTimer() {
  if (!mounted()) co_return;
  auto a = alive();
  _link.wake();
  // Either a run of local episodes or a catalogue series counts as a series here. Without a timer
  // set there is no current choice to mark.
  SleepTimerPanelOptions o{.current = _sleep ? std::optional(_sleep->choice) : std::nullopt,
                           .series = _parts->episodes.localRun().has_value() || _series.has_value(),
                           .remainingMs = sleepTimerRemaining(_sleep, base::clock().nowMs())};
  auto shown = showSleepTimerPanel(context(), std::move(o));
  std::optional<SleepTimerPick> pick = co_await shown;
  // Closing the panel without a pick leaves a running timer untouched.
  if (a && pick && mounted()) armSleep(pick->choice);
}

// Needs a series with a catalogue, a season key and a content id. A run of local files alone
// therefore opens nothing.
base::Task<> PlayerScreenState::pickEpisode() {
  // Copied out before the wait. It serves both as the season being played and as the one shown
  // first, so the browser opens where the viewer is.
  const std::optional<std::string> seasonKey = _parts->episodes.seasonKey();
  if (!mounted() || !_series || !_series->catalogue || !seasonKey || !_contentId) co_return;
  auto a = alive();
  _link.wake();
  EpisodeBrowserInput input{.seriesTitle = _title,
                            .catalogue = *_series->catalogue,
                            .contentId = *_contentId,
                            .loadSeason =
                                [this, a](std::string key) {
                                  return a ? _parts->episodes.loadSeason(std::move(key))
                                           : base::ready(std::vector<StreamEpisode>{});
                                },
                            .playingIndex = _parts->episodes.index(),
                            .playingSeasonKey = *seasonKey,
                            .firstSeasonKey = *seasonKey};
  std::optional<EpisodePick> pick;
  {
    OverPicture over(*this);
    auto shown = showEpisodeBrowser(context(), std::move(input));
    pick = co_await shown;
  }
  if (!a || !pick || !mounted()) co_return;
  // The pick names its own season, which may differ from the playing one, so the index counts
  // within that season and not within the current list.
  co_await _parts->episodes.play(pick->seasonKey, pick->index);
}

}  // namespace bl
