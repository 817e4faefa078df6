// The player's tuning, its audio language and the subtitle of each new file.
#include "features/player/screen/track_choice.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "base/async/clock.h"
#include "base/async/quietly.h"
#include "base/observe/subscription.h"
#include "features/player/data/audio_language.h"
#include "features/player/data/catalogue_subtitles.h"
#include "features/player/data/language_codes.h"
#include "features/player/data/playback_env.h"
#include "features/player/data/playback_monitors.h"
#include "features/player/data/stream_option.h"
#include "features/player/data/subtitle_language_prefs.h"
#include "features/player/screen/player_screen.h"
#include "features/player/screen/track_rules.h"
#include "platform/video/player.h"

namespace bl {

using platform::video::AudioTrack;
using platform::video::SubtitleTrack;

namespace {

// Writes a plain decimal for mpv, with trailing zeros kept: fixed(0.25, 3) gives "0.250" and
// fixed(-0.5, 1) gives "-0.5".
std::string fixed(double value, int decimals) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  return buffer;
}

}  // namespace

// mpv splits this list at its commas and treats each piece as a regular expression, so a pattern
// here must not hold a comma of its own. The string is built on the first call and lives until the
// program ends, which is why a reference can be returned.
const std::string& subtitleAdFilter() {
  static const std::string filter =
      "opensubtitles,subscene,podnapisi,addic7ed,saveanilluminati,"
      "yts\\s*\\.\\s*(mx|am|lt|ag),yify,rarbg,advertise your (product|brand),become a? ?vip member,"
      "watch any video online,support us and become";
  return filter;
}

// The order is part of the contract: tune() writes these one by one and puts "alang" in front of
// index 4, now "sub-filter-regex". An entry added among the first four moves that point.
std::vector<std::pair<std::string, std::string>> tuningProperties(const TuneInputs& in) {
  // Sizes are in bytes: 67108864 is 64 MiB read ahead, 50331648 is 48 MiB kept behind, and 8388608
  // lets the probe read 8 MiB.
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
  // mpv counts this in seconds, so 2000 is about 33 minutes: a read that waits for bytes still to
  // be downloaded is not soon given up. Appended at the end, it leaves the earlier indexes as they
  // are.
  if (in.partial) p.emplace_back("network-timeout", "2000");
  p.emplace_back("user-agent",
                 "Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/131.0 Mobile "
                 "Safari/537.36");
  return p;
}

TrackChoice::TrackChoice(TrackHost& host) : _host(host) {}

// A failed write ends here instead of throwing into the caller, so one refused property does not
// stop the rest of a sequence. Both strings are taken by value because the coroutine may outlive
// the caller's own.
base::Task<> TrackChoice::setQuietly(std::string name, std::string value) {
  co_await base::quietly(_host.player().setProperty(std::move(name), std::move(value)));
}

base::Task<> TrackChoice::selectSubtitle(SubtitleTrack track) {
  co_await base::quietly(_host.player().setSubtitleTrack(std::move(track)));
}

base::Task<> TrackChoice::tune() {
  auto a = _alive.guard();
  // Taken once, before the first wait: a setting changed while the loop runs is not seen by it and
  // reaches the engine through its own apply method.
  const TuneInputs in{.softwareDecode = _host.softwareDecode(),
                      .dialogueOnly = _dialogueOnly,
                      .subCodepage = _subCodepage,
                      .partial = _host.partialSource()};
  const auto properties = tuningProperties(in);
  for (std::size_t i = 0; i < properties.size(); ++i) {
    // The audio-language list comes fifth, once the seeding has chosen it.
    if (i == 4) co_await applyAlang();
    // The guard is tested before the host, since after a wait this object may be gone and _host
    // with it.
    if (!a || !_host.mounted()) co_return;
    co_await setQuietly(properties[i].first, properties[i].second);
    // Tested again here because the next round may call applyAlang() on this object before it
    // reaches the check above.
    if (!a) co_return;
  }
}

std::vector<std::string> TrackChoice::audioPriorityNow() const {
  return audioPriority(_audioLanguage, _preferredAudio);
}

// Does not finish until seedAudio() has set the event, and tune() waits with it. The local copy of
// the pointer keeps the event alive should this object go during the wait.
base::Task<> TrackChoice::applyAlang() {
  auto a = _alive.guard();
  auto seeded = _audioSeeded;
  co_await seeded->wait();
  if (!a || !_host.mounted()) co_return;
  std::string list;
  // Read after the wait, so it holds the seeded or picked language. With "ger" remembered for the
  // title and "fre" preferred, the list becomes "ger,fre,eng".
  for (const std::string& code : audioPriorityNow()) list += (list.empty() ? "" : ",") + code;
  co_await setQuietly("alang", list);
}

base::Task<> TrackChoice::seedAudio() {
  auto a = _alive.guard();
  auto seeded = _audioSeeded;
  std::optional<std::string> preferred, remembered;
  // A failed load is swallowed and whatever was read before it still counts: if the title's memory
  // fails, the preference is used.
  try {
    preferred = co_await AudioLanguagePrefs::load();
    const std::optional<std::int64_t> content = a ? _host.contentId() : std::nullopt;
    if (content) remembered = co_await AudioTitleMemory::load(*content);
  } catch (...) {
  }
  if (!a) co_return;
  if (_host.mounted()) {
    _preferredAudio = preferred;
    // A pick made during the loads keeps _audioLanguage, while the preference stored above still
    // joins the list: "spa" picked over "fre" gives "spa,fre,eng".
    if (!_audioPickedByViewer) {
      const std::string wish = remembered ? *remembered : preferred ? *preferred : std::string("eng");
      if (wish != _audioLanguage) {
        _audioLanguage = wish;
        _host.changed();
      }
    }
  }
  // Set after failed loads and on an unmounted screen too, or applyAlang() and tune() would wait
  // forever.
  seeded->set();
}

base::Task<> TrackChoice::forgetTrackNumbers() {
  auto a = _alive.guard();
  if (!_host.mounted()) co_return;
  co_await base::quietly(_host.player().setAudioTrack(AudioTrack::autoTrack()));
  if (!a || !_host.mounted()) co_return;
  co_await selectSubtitle(SubtitleTrack::none());
}

// Call it before opening the file: only lists announced after the call count, and one already in
// the player's state is not looked at.
base::Task<bool> TrackChoice::nextFileTracks() {
  // Listens before the file opens, so its first track list is not missed.
  auto done = std::make_shared<base::Event>();
  auto loaded = std::make_shared<bool>(false);
  base::Subscription listening = _host.player().stream.tracks.connect([done, loaded](const platform::video::Tracks& t) {
    if (fileTracksLoaded(t)) {
      *loaded = true;
      done->set();
    }
  });
  // The timer sets the same event as the listener, so the flag tells them apart: after 6 s without
  // a list the result is false. Nothing after the wait touches this object, so no guard is needed.
  base::Timer limit = base::Timer::once(6'000, [done] { done->set(); });
  co_await done->wait();
  co_return *loaded;
}

base::Task<> TrackChoice::warmOnceLoaded() {
  auto a = _alive.guard();
  const int generation = _host.startCount();
  auto done = std::make_shared<base::Event>();
  // The list may have arrived before this call, in which case no further announcement need come;
  // the current state is therefore checked first.
  auto loaded = std::make_shared<bool>(fileTracksLoaded(_host.player().state().tracks));
  if (*loaded) done->set();
  base::Subscription listening = _host.player().stream.tracks.connect([done, loaded](const platform::video::Tracks& t) {
    if (fileTracksLoaded(t)) {
      *loaded = true;
      done->set();
    }
  });
  base::Timer limit = base::Timer::once(90'000, [done] { done->set(); });
  co_await done->wait();
  // If the count was 3 at the call and is 4 now, the screen has started again and the list may
  // belong to the later file, so this wait does nothing.
  if (!a || !*loaded || !_host.mounted() || generation != _host.startCount()) co_return;
  co_await warmSubtitles();
}

// The selected track decides if it is real, then a lone real track. Otherwise the first priority
// code found among the candidates wins: with "eng" and "fre" listed and "fre" leading the
// priorities, the answer is "fre".
std::optional<std::string> TrackChoice::audioLanguageNow() const {
  const platform::video::PlayerState& s = _host.player().state();
  if (s.track.audio.isReal()) return canonicalLanguage(s.track.audio.language);
  std::vector<const AudioTrack*> real;
  for (const auto& t : s.tracks.audio) {
    if (t.isReal()) real.push_back(&t);
  }
  if (real.size() == 1) return canonicalLanguage(real.front()->language);
  std::vector<std::string> candidates;
  if (real.empty()) {
    // Before the file lists its tracks, the playing option's languages stand in for them.
    candidates = _host.optionLanguages();
  } else {
    for (const auto* t : real) {
      if (auto c = canonicalLanguage(t->language)) candidates.push_back(*c);
    }
  }
  for (const std::string& code : audioPriorityNow()) {
    if (std::find(candidates.begin(), candidates.end(), code) != candidates.end()) return code;
  }
  // Reached with nothing when the tracks carry no usable language or the option lists none;
  // otherwise the first candidate is the guess.
  if (candidates.empty()) return std::nullopt;
  return candidates.front();
}

base::Task<> TrackChoice::warmSubtitles() {
  auto a = _alive.guard();
  const platform::video::PlayerState& s = _host.player().state();
  // A carried track goes before the language preference. If neither matches, the engine and the
  // captions state stay untouched.
  std::optional<SubtitleTrack> track = carriedSubtitle(_subtitleToCarry, s.tracks.subtitle);
  if (!track) track = preferredSubtitle(s.tracks.subtitle, _subtitleLanguages);
  if (!track) co_return;
  // A carried subtitle switches this off, so a viewer who brought one from the last file keeps it
  // over an Amharic dub.
  const bool amharicDub = amharicEdition() && !_subtitleToCarry && audioLanguageNow() == "amh";
  if (_captionsOn) {
    if (amharicDub) {
      co_await selectSubtitle(SubtitleTrack::none());
      if (a && _host.mounted()) {
        // Only the shown state changes; _captionsOffByViewer stays as it was, since the viewer did
        // not ask for this.
        _captionsOn = false;
        _host.changed();
      }
    } else if (!s.track.subtitle.isReal()) {
      // Reached only when no real track is selected, so one the engine already has is not
      // replaced.
      co_await selectSubtitle(*track);
    }
    co_return;
  }
  std::vector<std::string> languages = _subtitleLanguages;
  std::optional<std::string> libraryChoice;
  try {
    // Loaded here when loadPrefsNow() has not filled the member, so the decision does not depend
    // on which finishes first.
    if (languages.empty()) languages = co_await SubtitleLanguagePrefs::load();
    const std::optional<std::int64_t> content = a ? _host.contentId() : std::nullopt;
    if (content) libraryChoice = co_await CatalogueSubChoice::load(*content);
  } catch (...) {
  }
  if (!a || !_host.mounted()) co_return;
  // A subtitle choice kept for the title outweighs the dub and lets captions come up.
  const bool dubHides = amharicDub && !libraryChoice;
  if (!dubHides && captionsComeUp(*track, libraryChoice.has_value(), _captionsOffByViewer, languages)) {
    // Captions are marked on only once the engine has taken the track; a failure leaves them off.
    if (!co_await base::quietly(_host.player().setSubtitleTrack(*track))) co_return;
    if (a && _host.mounted()) {
      _captionsOn = true;
      _host.changed();
    }
    co_return;
  }
  // Selected hidden: ready the moment the viewer turns captions on.
  co_await setQuietly("sid", track->id);
}

base::Task<> TrackChoice::applyAudioDelay() {
  if (!_host.mounted()) co_return;
  // The viewer's delay and the sync correction are summed at each write, so a change in either
  // needs a new call: 0.25 and 0.04 are sent as "0.290".
  co_await setQuietly("audio-delay", fixed(_audioDelay + _host.avCorrection(), 3));
}

base::Task<> TrackChoice::applySubCodepage() {
  if (!_host.mounted()) co_return;
  co_await setQuietly("sub-codepage", subCodepageProperty(_subCodepage));
}

base::Task<> TrackChoice::applySubDelay(double seconds) {
  // Stored before the mounted check, so the value holds even when the engine is not written. It
  // keeps its full precision while the engine gets one decimal: 0.34 is sent as "0.3".
  _subDelay = seconds;
  _host.changed();
  if (!_host.mounted()) co_return;
  co_await setQuietly("sub-delay", fixed(seconds, 1));
}

base::Task<> TrackChoice::applyDialogueOnly() {
  if (!_host.mounted()) co_return;
  co_await setQuietly("sub-filter-sdh", _dialogueOnly ? "yes" : "no");
}

base::Task<> TrackChoice::selectPreferredAudio() {
  const platform::video::PlayerState& s = _host.player().state();
  std::optional<AudioTrack> wanted = preferredAudioIn(s.tracks.audio, audioPriorityNow());
  // Compares languages, not tracks: a second track in the language already playing causes no
  // switch.
  if (!wanted || canonicalLanguage(wanted->language) == canonicalLanguage(s.track.audio.language)) co_return;
  co_await base::quietly(_host.player().setAudioTrack(*wanted));
}

void TrackChoice::loadPrefs() { base::spawn(loadPrefsNow()); }

// Runs in sequence inside one try, so a load that throws also skips the ones after it.
base::Task<> TrackChoice::loadPrefsNow() {
  auto a = _alive.guard();
  try {
    std::vector<std::string> languages = co_await SubtitleLanguagePrefs::load();
    if (!a) co_return;
    if (_host.mounted()) _subtitleLanguages = std::move(languages);
    std::string codepage = co_await SubtitleCodepagePrefs::load();
    if (!a) co_return;
    if (_host.mounted()) {
      _subCodepage = std::move(codepage);
      co_await applySubCodepage();
      if (!a) co_return;
    }
    const bool dialogue = co_await SubtitleDialoguePrefs::load();
    if (!a) co_return;
    if (dialogue && _host.mounted()) {
      _dialogueOnly = true;
      co_await applyDialogueOnly();
      if (!a) co_return;
    }
    const std::optional<std::int64_t> content = _host.contentId();
    if (!content) co_return;
    const double delay = co_await SubtitleDelayMemory::load(*content);
    // A delay already set while the loads ran wins: with 0.3 in force, a kept 1.5 is dropped.
    // applySubDelay() is used because the value came from the memory and needs no saving back.
    if (a && _host.mounted() && delay != 0 && _subDelay == 0) co_await applySubDelay(delay);
  } catch (...) {
    // Preferences that cannot be read leave the defaults.
  }
}

void TrackChoice::notePreferredAudio(std::optional<std::string> code) {
  if (!code || code->empty() || !_host.mounted()) return;
  // The flag matters as well as the code: a first pick of "eng", equal to the default, still goes
  // through, so it is saved and seedAudio() cannot replace it.
  if (*code == _audioLanguage && _audioPickedByViewer) return;
  _audioLanguage = *code;
  _audioPickedByViewer = true;
  _host.changed();
  base::spawn(applyAlang());
  if (const std::optional<std::int64_t> content = _host.contentId())
    base::spawn(AudioTitleMemory::save(*content, *code));
}

void TrackChoice::noteAudioCycled(const std::string& language) {
  if (!language.empty()) _preferredAudio = language;
  _audioPickedByViewer = true;
}

// Records the state only; selecting or clearing the engine's track is not done here. The off flag
// is later weighed by warmSubtitles() for new files.
void TrackChoice::captionsChosen(bool off) {
  _captionsOffByViewer = off;
  _captionsOn = !off;
  _host.changed();
}

void TrackChoice::captionsShownForAdded() { captionsChosen(false); }

base::Task<> TrackChoice::setSubDelay(double seconds) {
  co_await applySubDelay(seconds);
  if (const std::optional<std::int64_t> content = _host.contentId())
    co_await SubtitleDelayMemory::save(*content, seconds);
}

// Kept in this object alone, unlike the subtitle delay, which setSubDelay() also saves for the
// title.
base::Task<> TrackChoice::setAudioDelay(double seconds) {
  _audioDelay = seconds;
  _host.changed();
  co_await applyAudioDelay();
}

base::Task<> TrackChoice::setDialogueOnly(bool on) {
  _dialogueOnly = on;
  _host.changed();
  co_await applyDialogueOnly();
  // Saved even when the screen is not mounted, as applyDialogueOnly() then merely returns.
  co_await SubtitleDialoguePrefs::save(on);
}

}  // namespace bl
