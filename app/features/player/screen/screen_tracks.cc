// The player's tuning, its audio language (seeded once, then the viewer's),
// the subtitle chosen for each new file, and the libmpv subtitle and delay
// settings that live with the screen.
#include <cstdio>

#include "features/player/data/audio_language.h"
#include "features/player/data/language_codes.h"
#include "features/player/data/playback_env.h"
#include "features/player/data/subtitle_language_prefs.h"
#include "features/player/screen/screen_parts.h"
#include "features/player/screen/screen_state.h"
#include "features/player/screen/track_rules.h"

namespace bl {

namespace {

// Rounds to the given number of decimals: fixed(0.25, 3) gives "0.250". Text longer than the
// 32-byte buffer is cut off, never written past it.
std::string fixed(double value, int decimals) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

// A property write whose failure changes nothing.
base::Task<> quietly(platform::video::Player& player, std::string name, std::string value) {
  try {
    co_await player.setProperty(std::move(name), std::move(value));
  } catch (...) {
  }
}

// Swallows every exception, as quietly does, so a caller cannot learn from it whether the track
// was really selected.
base::Task<> quietlySelect(platform::video::Player& player, platform::video::SubtitleTrack track) {
  try {
    co_await player.setSubtitleTrack(std::move(track));
  } catch (...) {
  }
}

}  // namespace

// Built on the first call and shared by reference afterwards. mpv splits this option at commas, so
// no single pattern may contain one. The optional parts cover variants: "become a? ?vip member"
// matches both "become vip member" and "become a vip member".
const std::string& subtitleAdFilter() {
  static const std::string filter =
      "opensubtitles,subscene,podnapisi,addic7ed,saveanilluminati,"
      "yts\\s*\\.\\s*(mx|am|lt|ag),yify,rarbg,advertise your (product|brand),become a? ?vip member,"
      "watch any video online,support us and become";
  return filter;
}

// The order matters: tune() counts to index 4 to slip the audio-language list in, so an entry
// added among the first four moves that point.
std::vector<std::pair<std::string, std::string>> tuningProperties(const TuneInputs& in) {
  std::vector<std::pair<std::string, std::string>> p = {
      {"hwdec", VideoDecoder::forPlayer(in.softwareDecode)},
      {"sub-visibility", "no"},
      {"sub-auto", "fuzzy"},
      {"subs-with-matching-audio", "yes"},
      {"sub-filter-regex", subtitleAdFilter()},
      {"sub-filter-regex-enable", "yes"},
      {"sub-filter-sdh", in.dialogueOnly ? "yes" : "no"},
      {"sub-codepage", subCodepageProperty(in.subCodepage)},
      {"cache", "yes"},
      {"cache-secs", "60"},
      {"cache-pause-initial", "no"},
      {"cache-pause", "yes"},
      {"cache-pause-wait", "2"},
      {"demuxer-max-bytes", "67108864"},
      {"demuxer-max-back-bytes", "50331648"},
      {"demuxer-readahead-secs", "8"},
      {"hr-seek", "no"},
      {"hr-seek-framedrop", "yes"},
      {"demuxer-lavf-analyzeduration", "2"},
      {"demuxer-lavf-probesize", "8388608"},
      {"stream-lavf-o", "reconnect=1,reconnect_streamed=1,reconnect_delay_max=5,multiple_requests=1"},
  };
  // Appended after the fixed entries, so its presence does not shift the index tune() relies on.
  if (in.partial) p.emplace_back("network-timeout", "2000");
  p.emplace_back("user-agent",
                 "Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0 Mobile "
                 "Safari/537.36");
  return p;
}

// Writes the properties one after another, and a refused one does not stop the rest. The screen
// may go away during any wait, so the alive token is tested before any member is touched, and the
// run ends early once the player is shut.
base::Task<> PlayerScreenState::tune() {
  auto a = alive();
  const TuneInputs in{.softwareDecode = _softwareDecode,
                      .dialogueOnly = _dialogueOnly,
                      .subCodepage = _subCodepage,
                      .partial = config().localPartial.has_value()};
  // Built before the first wait, so a setting changed while the loop runs does not alter the
  // values still to be written.
  const auto properties = tuningProperties(in);
  for (std::size_t i = 0; i < properties.size(); ++i) {
    // The audio-language list comes fifth, once the seeding has chosen it.
    if (i == 4) co_await applyAlang();
    if (!a || playerShut()) co_return;
    co_await quietly(*_player, properties[i].first, properties[i].second);
    if (!a) co_return;
  }
}

// Worked out afresh on each call, so the alang list, the language guess and the track choice
// follow the viewer's latest pick.
std::vector<std::string> PlayerScreenState::audioPriorityNow() const {
  return audioPriority(_audioLanguage, _preferredAudio);
}

// Holds tune() back until seedAudio() has set its event; without that wait the list could be
// written from a language not yet seeded. The wait goes through a local handle because the member
// may not be read again before the alive check.
base::Task<> PlayerScreenState::applyAlang() {
  auto a = alive();
  auto seeded = _audioSeeded;
  co_await seeded->wait();
  if (!a || playerShut()) co_return;
  std::string list;
  // Joins the codes with commas and no leading one: "amh" and "eng" become "amh,eng".
  for (const std::string& code : audioPriorityNow()) list += (list.empty() ? "" : ",") + code;
  co_await quietly(*_player, "alang", list);
}

// Failed loads are swallowed so that the event at the end is still set; applyAlang(), and tune()
// with it, would otherwise keep waiting.
base::Task<> PlayerScreenState::seedAudio() {
  auto a = alive();
  std::optional<std::string> preferred, remembered;
  try {
    preferred = co_await AudioLanguagePrefs::load();
    // Read second, so a failure here still leaves the general preference in hand.
    if (a && _contentId) remembered = co_await AudioTitleMemory::load(*_contentId);
  } catch (...) {
  }
  if (!a) co_return;
  if (mounted()) {
    _preferredAudio = preferred;
    // A language the viewer picked while the loads ran wins over both stored ones.
    if (!_audioPickedByViewer) {
      // The title's own memory comes first, then the general preference, then English: remembered
      // "amh" with preferred "eng" gives "amh".
      const std::string wish = remembered ? *remembered : preferred ? *preferred : std::string("eng");
      if (wish != _audioLanguage) setState([&] { _audioLanguage = wish; });
    }
  }
  _audioSeeded->set();
}

// The two resets are independent: a failed audio reset does not keep the subtitles from being
// cleared. The player is checked again between them because it can be shut during the first.
base::Task<> PlayerScreenState::forgetTrackNumbers() {
  auto a = alive();
  if (playerShut()) co_return;
  try {
    co_await _player->setAudioTrack(platform::video::AudioTrack::autoTrack());
  } catch (...) {
  }
  if (!a || playerShut()) co_return;
  co_await quietlySelect(*_player, platform::video::SubtitleTrack::none());
}

base::Task<bool> PlayerScreenState::nextFileTracks() {
  // Listens before the file opens, so its first track list is not missed.
  auto done = std::make_shared<base::Event>();
  // Shared with the callbacks, which tell a real track list from a timeout through it.
  auto loaded = std::make_shared<bool>(false);
  base::Subscription listening = _player->stream.tracks.connect([done, loaded](const platform::video::Tracks& t) {
    if (fileTracksLoaded(t)) {
      *loaded = true;
      done->set();
    }
  });
  // The timer sets the event but not the flag, so running out of time returns false.
  base::Timer limit = base::Timer::once(6'000, [done] { done->set(); });
  co_await done->wait();
  co_return *loaded;
}

// Unlike nextFileTracks(), this also accepts tracks that are already there, since the file may
// have loaded before the call.
base::Task<> PlayerScreenState::warmOnceLoaded() {
  auto a = alive();
  const int generation = _startCount;
  auto done = std::make_shared<base::Event>();
  auto loaded = std::make_shared<bool>(fileTracksLoaded(_player->state().tracks));
  if (*loaded) done->set();
  base::Subscription listening = _player->stream.tracks.connect([done, loaded](const platform::video::Tracks& t) {
    if (fileTracksLoaded(t)) {
      *loaded = true;
      done->set();
    }
  });
  base::Timer limit = base::Timer::once(90'000, [done] { done->set(); });
  co_await done->wait();
  // A changed start count means another start began during the wait, and these tracks no longer
  // belong to it.
  if (!a || !*loaded || !mounted() || generation != _startCount) co_return;
  co_await warmSubtitles();
}

// A selected real track decides alone, even if its language is not recognised; next a sole real
// track does. Otherwise the first priority code among the candidates wins: "fra" and "eng" under
// the priority "amh", "eng" give "eng".
std::optional<std::string> PlayerScreenState::audioLanguageNow() const {
  const platform::video::PlayerState& s = _player->state();
  if (s.track.audio.isReal()) return canonicalLanguage(s.track.audio.language);
  std::vector<const platform::video::AudioTrack*> real;
  for (const auto& t : s.tracks.audio) {
    if (t.isReal()) real.push_back(&t);
  }
  if (real.size() == 1) return canonicalLanguage(real.front()->language);
  std::vector<std::string> candidates;
  // With no real track reported yet, the languages listed for the current source stand in.
  if (real.empty()) {
    if (const StreamOption* o = current()) candidates = o->languages;
  } else {
    for (const auto* t : real) {
      if (auto c = canonicalLanguage(t->language)) candidates.push_back(*c);
    }
  }
  for (const std::string& code : audioPriorityNow()) {
    if (std::find(candidates.begin(), candidates.end(), code) != candidates.end()) return code;
  }
  // No candidate matched the priority, so the first one listed is taken.
  if (candidates.empty()) return std::nullopt;
  return candidates.front();
}

// A subtitle carried over comes before one chosen by language, and with neither nothing changes.
// The player's state is read only before the first wait; the chosen track is a copy and stays
// usable after it.
base::Task<> PlayerScreenState::warmSubtitles() {
  auto a = alive();
  const platform::video::PlayerState& s = _player->state();
  std::optional<platform::video::SubtitleTrack> track = carriedSubtitle(_subtitleToCarry, s.tracks.subtitle);
  if (!track) track = preferredSubtitle(s.tracks.subtitle, _subtitleLanguages);
  if (!track) co_return;
  const bool amharicDub = [&] { return amharicEdition() && !_subtitleToCarry && audioLanguageNow() == "amh"; }();
  // Captions already on stay on with whatever real track is selected, except that an Amharic dub
  // with nothing carried over turns them off.
  if (_captionsOn) {
    if (amharicDub) {
      co_await quietlySelect(*_player, platform::video::SubtitleTrack::none());
      if (a && mounted()) setState([&] { _captionsOn = false; });
    } else if (!s.track.subtitle.isReal()) {
      co_await quietlySelect(*_player, *track);
    }
    co_return;
  }
  std::vector<std::string> languages = _subtitleLanguages;
  std::optional<std::string> libraryChoice;
  try {
    if (languages.empty()) languages = co_await SubtitleLanguagePrefs::load();
    if (a && _contentId) libraryChoice = co_await CatalogueSubChoice::load(*_contentId);
  } catch (...) {
  }
  if (!a || !mounted()) co_return;
  // A subtitle choice stored for this title outweighs the dub's wish to hide captions.
  const bool dubHides = amharicDub && !libraryChoice;
  if (!dubHides && captionsComeUp(*track, libraryChoice.has_value(), _captionsOffByViewer, languages)) {
    try {
      co_await _player->setSubtitleTrack(*track);
    } catch (...) {
      // Leaves the captions flag off, so the screen does not claim captions that failed to start.
      co_return;
    }
    if (a && mounted()) setState([&] { _captionsOn = true; });
    co_return;
  }
  // Selected hidden: ready the moment the viewer turns captions on.
  co_await quietly(*_player, "sid", track->id);
}

// The viewer's delay and the ladder's correction share one property, so both are summed on each
// write: 0.1 and -0.04 give "0.060".
base::Task<> PlayerScreenState::applyAudioDelay() {
  if (playerShut()) co_return;
  co_await quietly(*_player, "audio-delay", fixed(_audioDelay + _parts->ladder.avCorrection(), 3));
}

base::Task<> PlayerScreenState::applySubCodepage() {
  if (playerShut()) co_return;
  co_await quietly(*_player, "sub-codepage", subCodepageProperty(_subCodepage));
}

// The state changes even if the player is shut. The player gets one decimal: 1.26 is kept as it is
// but sent as "1.3".
base::Task<> PlayerScreenState::applySubDelay(double seconds) {
  if (mounted()) setState([&] { _subDelay = seconds; });
  if (playerShut()) co_return;
  co_await quietly(*_player, "sub-delay", fixed(seconds, 1));
}

base::Task<> PlayerScreenState::applyDialogueOnly() {
  if (playerShut()) co_return;
  co_await quietly(*_player, "sub-filter-sdh", _dialogueOnly ? "yes" : "no");
}

// Languages are compared in canonical form, so a track in the language already playing is not
// switched, nor is one when neither language is recognised.
base::Task<> PlayerScreenState::selectPreferredAudio() {
  const platform::video::PlayerState& s = _player->state();
  std::optional<platform::video::AudioTrack> wanted = preferredAudioIn(s.tracks.audio, audioPriorityNow());
  if (!wanted || canonicalLanguage(wanted->language) == canonicalLanguage(s.track.audio.language)) co_return;
  try {
    co_await _player->setAudioTrack(*wanted);
  } catch (...) {
  }
}

// Loads run one after another in the background and each result is applied as it arrives; a
// failure skips the later ones but keeps what was applied.
void PlayerScreenState::loadSubtitlePrefs() {
  auto a = alive();
  base::spawn(base::launch([this, a]() -> base::Task<> {
    try {
      std::vector<std::string> languages = co_await SubtitleLanguagePrefs::load();
      if (!a) co_return;
      if (mounted()) _subtitleLanguages = std::move(languages);
      std::string codepage = co_await SubtitleCodepagePrefs::load();
      if (!a) co_return;
      if (mounted()) {
        _subCodepage = std::move(codepage);
        co_await applySubCodepage();
        if (!a) co_return;
      }
      const bool dialogue = co_await SubtitleDialoguePrefs::load();
      if (!a) co_return;
      if (dialogue && mounted()) {
        _dialogueOnly = true;
        co_await applyDialogueOnly();
        if (!a) co_return;
      }
      if (!_contentId) co_return;
      const double delay = co_await SubtitleDelayMemory::load(*_contentId);
      // Applied only while the delay is still zero, so one set during the loads is not
      // overwritten.
      if (a && mounted() && delay != 0 && _subDelay == 0) co_await applySubDelay(delay);
    } catch (...) {
      // Preferences that cannot be read leave the defaults.
    }
  }));
}

}  // namespace bl
