// Subtitles the stream player screen draws itself: the stream's rows (library
// and packaged), the automatic first choice, fetching ahead, choosing a row,
// the caption clock that runs on from the last position report, and the
// caption layer. A single address shows the engine's own caption lines.
#include <cmath>

#include "core/edition.h"
#include "core/i18n/tr.h"
#include "features/player/data/catalogue_subtitles.h"
#include "features/player/data/language_codes.h"
#include "features/player/data/subtitle_language_prefs.h"
#include "features/player/stream/stream_player_state.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr std::int64_t kCueTickMs = 100;
// Counts rows from the top of the list, including those that fetchAhead() then skips.
constexpr std::size_t kFetchAhead = 6;

}  // namespace

// Without a playback there is no source, and the loaders that ask for one stop at once.
std::optional<HlsSubsSource> StreamPlayerScreenState::subsSource() const {
  const std::optional<HlsPlayback>& p = args().playback;
  if (!p) return std::nullopt;
  return HlsSubsSource{.base = p->base, .subs = p->subs, .channelId = p->channelId, .messageId = p->messageId};
}

base::Task<> StreamPlayerScreenState::loadCaptionStyle() {
  auto a = _alive.guard();
  auto loadingStyle = SubtitleStylePrefs::load();
  const SubtitleStyle style = co_await loadingStyle;
  auto loadingDialogue = SubtitleDialoguePrefs::load();
  const bool dialogue = co_await loadingDialogue;
  // One check after both loads is enough, since nothing of the screen is touched between them.
  // Style and dialogue setting are then applied in a single rebuild.
  if (!a || !mounted()) co_return;
  setState([&] {
    _captionStyle = style;
    _dialogueOnly = dialogue;
  });
}

// Fills the two row lists, composes them for the audio heard, picks a first row and only then
// fetches others ahead. The screen can go away during each wait, so the guard is tested again
// before the work goes on.
base::Task<> StreamPlayerScreenState::loadSubtitles() {
  const std::optional<HlsSubsSource> source = subsSource();
  if (!source || !args().contentId) co_return;
  auto a = _alive.guard();
  const std::int64_t id = *args().contentId;
  std::optional<int> episode, season;
  if (args().place) {
    episode = static_cast<int>(args().place->episode);
    season = static_cast<int>(args().place->season);
  }
  auto listing = loadStreamSubRows(id, *source, episode, season);
  std::vector<StreamSubRow> rows = co_await listing;
  if (!a || !mounted()) co_return;
  for (const StreamSubRow& r : rows) {
    // A row with both a catalogue key and a URL goes into both lists; compose() builds the shown
    // list from the two.
    if (r.catalogueKey) _librarySubs.push_back(r);
    if (r.url) _packagedSubs.push_back(r);
  }
  auto delaying = SubtitleDelayMemory::load(id);
  _subDelay = co_await delaying;
  if (!a || !mounted()) co_return;
  // Must come before the default choice, which picks from _subRows.
  compose();
  auto choosing = defaultStreamSubRow(id, _subRows);
  const std::optional<StreamSubRow> candidate = co_await choosing;
  auto remembering = CatalogueSubChoice::load(id);
  const bool remembered = (co_await remembering).has_value();
  if (!a || !mounted()) co_return;
  // In the Amharic edition, Amharic audio starts without subtitles unless the viewer chose some.
  const bool quiet = AppEdition::amharic && !remembered && hearingAmharic();
  // The viewer may have picked a row during the waits above; a row already in use is left alone.
  if (!quiet && candidate && !_subRow) {
    // Marks the row as chosen automatically when no earlier choice was stored. Passing false to
    // useSubtitle() keeps that mark, and neither saves the row nor reports it to the party.
    _subAuto = !remembered;
    auto using_ = useSubtitle(candidate, false);
    co_await using_;
    if (!a || !mounted()) co_return;
  }
  _hasSubs = !_subRows.empty();
  // Started after the first row has loaded, so that row is already cached and is not fetched
  // twice.
  base::spawn(fetchAhead());
}

base::Task<> StreamPlayerScreenState::fetchAhead() {
  const std::optional<HlsSubsSource> source = subsSource();
  if (!source || !args().contentId) co_return;
  auto a = _alive.guard();
  // A copy, because compose() can replace _subRows while a load is awaited. A list of 4 rows gives
  // 4, a list of 10 gives the first 6.
  const std::vector<StreamSubRow> rows(_subRows.begin(), _subRows.begin() + std::min(kFetchAhead, _subRows.size()));
  for (const StreamSubRow& row : rows) {
    if (!a || !mounted()) co_return;
    if (row.onDemand || _cueCache.count(row.id())) continue;
    std::optional<std::vector<StreamCue>> cues;
    // Rows load one after another, and a failure only moves on to the next row.
    try {
      auto loading = loadStreamCues(*args().contentId, *source, row);
      cues = co_await loading;
    } catch (...) {
    }
    if (!a) co_return;
    // Empty results are not cached, so useSubtitle() will try such a row again when the viewer
    // picks it.
    if (cues && !cues->empty()) _cueCache[row.id()] = std::move(*cues);
  }
}

// Rebuilds the shown rows from the library and packaged lists for the audio now heard. It can run
// again at any time, since the two source lists are left unchanged.
void StreamPlayerScreenState::compose() {
  if (!mounted()) return;
  const std::optional<std::string> heard = hearing();
  setState([&] {
    _subRows = composeStreamSubRows(_librarySubs, _packagedSubs,
                                    heard ? std::optional<std::string_view>(*heard) : std::nullopt);
  });
}

// Switches to a row, or to off when there is none. With remember set it counts as the viewer's own
// choice: the automatic mark is dropped, the party is told and the choice is saved.
base::Task<> StreamPlayerScreenState::useSubtitle(std::optional<StreamSubRow> row, bool remember) {
  auto a = _alive.guard();
  if (remember) {
    _subAuto = false;
    if (_party.viewerPicked) _party.viewerPicked("subtitle", row ? row->language : "off");
  }
  if (!row) {
    // Stopping the ticker and dropping the cues belong together: paintCues() does nothing without
    // cues, so the cleared caption stays cleared.
    _cueTicker.cancel();
    setState([&] {
      _subRow.reset();
      _cues.reset();
      _captionNow.clear();
    });
    if (remember && args().contentId) {
      auto forgetting = CatalogueSubChoice::save(*args().contentId, std::nullopt);
      co_await forgetting;
    }
    co_return;
  }
  const std::optional<HlsSubsSource> source = subsSource();
  if (!args().contentId || !source) co_return;
  const std::string id = row->id();
  auto cached = _cueCache.find(id);
  // The row is set before its cues arrive, as it marks the latest choice. If A is slow and B is
  // picked meanwhile, A's answer finds B here, goes into the cache and changes nothing on screen.
  setState([&] {
    _subRow = row;
    _subLoading = cached == _cueCache.end();
  });
  std::vector<StreamCue> cues;
  if (cached != _cueCache.end()) {
    cues = cached->second;
  } else {
    // A throw and a missing answer both leave cues empty, which is handled below as a row that
    // could not be loaded.
    try {
      auto loading = loadStreamCues(*args().contentId, *source, *row);
      std::optional<std::vector<StreamCue>> answer = co_await loading;
      if (answer) cues = std::move(*answer);
    } catch (...) {
    }
    if (!a) co_return;
    if (!cues.empty()) _cueCache[id] = cues;
  }
  // A later choice wins; an older answer only fills the cache.
  if (!mounted() || !_subRow || _subRow->id() != id) co_return;
  setState([&] {
    _subLoading = false;
    _cues = cues;
    if (cues.empty()) {
      _subRow.reset();
      _captionNow.clear();
    }
  });
  if (cues.empty()) {
    toast(tr("These subtitles could not be loaded."));
    co_return;
  }
  // Saved only after cues have arrived, so a row that failed to load is not remembered. What is
  // stored is the language, not the row's id.
  if (remember) base::spawn(CatalogueSubChoice::save(*args().contentId, row->language));
  _cueTicker = base::Timer::periodic(kCueTickMs, [this] { paintCues(); });
  // Paints at once, so the first line does not wait for the first tick.
  paintCues();
}

// Estimates the position between two engine reports, so captions can change on time. With 60000
// reported at clock 5000 and a rate of 1.5, clock 5400 gives 60000 + 400 × 1.5 = 60600. The run-on
// is held between 0 and 1000 ms: late reports can't carry captions far ahead, and a clock set back
// can't move them before the report.
std::int64_t StreamPlayerScreenState::captionClock() const {
  if (!_video || !_video->playing() || !_positionAtMs) return _position;
  // While the speed is held, 2 replaces the chosen rate without changing it.
  const double rate = _holdFast ? 2 : _rate;
  const double ran = double(base::clock().nowMs() - *_positionAtMs) * rate;
  return _position + std::llround(std::clamp(ran, 0.0, 1000.0));
}

void StreamPlayerScreenState::paintCues() {
  if (!_cues || !mounted()) return;
  const double offset = args().playback ? args().playback->timelineOffset : 0;
  // Offset and delay are in seconds. At clock 60000 with offset 1.5 and delay 0.5, cues are looked
  // up at 61000. A positive delay lowers the lookup time, so lines appear later.
  const std::int64_t t = captionClock() + std::llround((offset - _subDelay) * 1000);
  std::vector<std::string> lines = cuesAt(*_cues, t);
  if (_dialogueOnly) lines = dialogueOnlyLines(lines);
  // Rebuilds only when the lines differ; otherwise every tick would rebuild the screen ten times a
  // second.
  if (lines != _captionNow) setState([&] { _captionNow = std::move(lines); });
}

std::optional<std::string> StreamPlayerScreenState::hearing() const {
  if (!_video) return std::nullopt;
  for (const NativeTrack& t : _video->tracks.audios) {
    // Prefers the language and falls back to the label, so callers may get free text instead of a
    // code.
    if (t.selected) return t.language ? t.language : t.label;
  }
  return std::nullopt;
}

// Tests a language code first, then the name in Latin and in Ethiopic script, because hearing()
// may answer with a label such as "Amharic 5.1". Lowering goes byte by byte through unsigned char,
// since std::tolower is undefined for negative values, which UTF-8 bytes can be in a plain char.
bool StreamPlayerScreenState::hearingAmharic() const {
  const std::optional<std::string> heard = hearing();
  if (!heard) return false;
  if (canonicalLanguage(*heard) == "amh") return true;
  std::string lower = *heard;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return lower.find("amharic") != std::string::npos || heard->find("አማርኛ") != std::string::npos;
}

const std::vector<std::string>& StreamPlayerScreenState::captionLines() const {
  return args().playback ? _captionNow : _engineLines;
}

void StreamPlayerScreenState::setDialogueOnly(bool on) {
  setState([&] { _dialogueOnly = on; });
  base::spawn(SubtitleDialoguePrefs::save(on));
  // Filters the current line straight away instead of at the next tick.
  paintCues();
}

// Changes only what is shown; nothing is stored here.
void StreamPlayerScreenState::setCaptionStyle(const SubtitleStyle& style) {
  if (mounted()) setState([&] { _captionStyle = style; });
}

void StreamPlayerScreenState::setDelay(double seconds) {
  setState([&] { _subDelay = seconds; });
  // The delay is stored under the title's id; without one it lasts only as long as the screen.
  if (args().contentId) base::spawn(SubtitleDelayMemory::save(*args().contentId, seconds));
  paintCues();
}

void StreamPlayerScreenState::cycleSubtitle() {
  if (!args().playback) return;
  _controlsLink.wake();
  // Off, then each row, wrapping to off.
  std::vector<std::optional<StreamSubRow>> cycle{std::nullopt};
  for (const StreamSubRow& r : _subRows) cycle.push_back(r);
  if (cycle.size() < 2) return;
  std::size_t now = 0;
  if (_subRow) {
    for (std::size_t i = 1; i < cycle.size(); ++i) {
      if (cycle[i]->id() == _subRow->id()) now = i;
    }
    // The row in use is no longer listed: off.
    if (now == 0) now = cycle.size() - 1;
  }
  base::spawn(useSubtitle(cycle[(now + 1) % cycle.size()]));
}

ui::Ref StreamPlayerScreenState::captions(const ui::MediaData& media) {
  const std::vector<std::string>& lines = captionLines();
  const SubtitleStyle& style = _captionStyle;
  // Captions sit higher only while the controls are visible, with no panel over the picture and no
  // picture-in-picture; the bottom gap is then 116 instead of 18, on top of the style's lift.
  const bool high = _controlsShown && !_panelCover && !_inPip;
  const double bottom = media.padding.bottom + style.lift + (high ? 116 : 18);
  const ui::Insets padding{24, 0, _panelCover.value_or(0) + 24, bottom};
  std::string text;
  for (const std::string& line : lines) text += (text.empty() ? "" : "\n") + line;
  // Capturing by value copies the text, the padding and even the style behind its reference, so a
  // later layout pass doesn't depend on this call's locals.
  return ui::LayoutBuilder([=](ui::Context&, const ui::Constraints& k) -> ui::Ref {
    ui::Ref body = ui::Nothing();
    if (!text.empty()) {
      // A full-HD layer shows the nominal size; smaller layers shrink.
      const double scale = std::clamp(std::sqrt(k.maxWidth * k.maxHeight / (1920.0 * 1080.0)), 0.0, 1.0);
      // Puts the opacity into the top byte over black: 0.5 gives 127, or 0x7F000000.
      const ui::Color back(static_cast<std::uint32_t>(style.backgroundOpacity * 255) << 24);
      body = ui::Keyed("stream-caption", ui::Box({.padding = ui::Insets::symmetric(10, 4),
                                                  .decoration = {.color = back, .radius = ui::Radius(4)}},
                                                 ui::Text(text, {.style = {.size = style.fontSize * scale,
                                                                           .weight = 500,
                                                                           .color = style.color,
                                                                           .letterSpacing = 0,
                                                                           .height = 1.4},
                                                                 .align = ui::TextAlign::center})));
    }
    // The padding stays in place even without text, so moving between the high and low position is
    // animated over 200 ms.
    return ui::AnimatedPadding(padding, {.durationMs = 200},
                               ui::Align({.alignment = ui::Alignment::bottomCenter}, body));
  });
}

}  // namespace bl
