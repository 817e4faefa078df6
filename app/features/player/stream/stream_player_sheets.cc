// The panels the stream player screen opens from its controls: audio, the
// engine's text tracks (or the stream's own subtitles), quality, speed, the
// sleep timer, the episode browser, the keyboard shortcuts and the title's
// details. Each changes the screen only when it answers.
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_snack_bar.h"
#include "features/player/data/catalogue_subtitles.h"
#include "features/player/data/language_codes.h"
#include "features/player/screen/screen_commands.h"
#include "features/player/sheets/panel_rows.h"
#include "features/player/sheets/player_panels.h"
#include "features/player/stream/stream_player_state.h"
#include "ui/layout.h"
#include "ui/navigation/snack_bar.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr double kQualityPanelWidth = 210;

// Tries the trimmed label first, then the name of the track's language, then "Unknown", so a label
// made only of spaces counts as missing. The label is copied into a string within the one
// statement because value_or makes a temporary that ends with it.
std::string trackLabel(const NativeTrack& t) {
  const std::string label(trimView(t.label.value_or("")));
  if (!label.empty()) return label;
  if (std::optional<std::string> lang = canonicalLanguage(t.language)) {
    std::string name = catalogueSubName(*lang);
    if (!name.empty()) return name;
  }
  return tr("Unknown");
}

// One line of a picker. The type stored in answer must be exactly the type the caller later asks
// answerOf for: std::any does no conversion, so an int read as std::int64_t would look like no
// answer at all.
struct PanelRow {
  std::string label;
  bool selected = false;
  std::any answer;
};

// A titled panel of picker rows; a tap closes it with the row's answer.
ui::Ref rowsPanel(ui::Context& panel, std::string title, std::vector<PanelRow> rows) {
  ui::Refs children;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    PanelRow r = rows[i];
    // Each handler keeps its own copy of the answer because r ends with the loop pass, while the
    // panel's context is held by reference and has to outlive the row. Keys follow the row's
    // position, not its label, so two tracks with the same label still get different keys.
    children.push_back(PickerRow({.label = r.label,
                                  .selected = r.selected,
                                  .onTap = [&panel, answer = r.answer] { closePlayerPanel(panel, answer); }},
                                 ui::Key("stream-panel-row-" + std::to_string(i))));
  }
  return PlayerPanel(
      {.title = std::move(title),
       .content = ui::Padding({.left = 14, .top = 14, .right = 14, .bottom = 16},
                              ui::Column({.mainAxisSize = ui::MainAxisSize::min}, std::move(children)))});
}

template <typename T>
std::optional<T> answerOf(const std::any& value) {
  // The pointer form of any_cast gives null instead of throwing. An empty answer, such as the one
  // panel() gives when the screen has gone, therefore becomes nullopt just like a wrong type.
  if (const T* v = std::any_cast<T>(&value)) return *v;
  return std::nullopt;
}

}  // namespace

// Wakes the controls, shows the panel and waits for it to close. The answer is replaced by an
// empty one if the screen was disposed, unmounted or began leaving meanwhile. Callers rely on
// this: they test the answer before touching any member, so a dead screen is never read.
base::Task<std::any> StreamPlayerScreenState::panel(std::function<ui::Ref(ui::Context&)> builder, double maxWidth) {
  auto a = _alive.guard();
  _controlsLink.wake();
  auto showing = showPlayerPanelValue(context(), std::move(builder), maxWidth);
  std::any answer = co_await showing;
  if (!a || !mounted() || _leaving) co_return std::any();
  co_return answer;
}

// Drops the text quietly when the screen is unmounted or has no messenger above it. The message on
// show is hidden first, so a new one takes its place instead of waiting behind it.
void StreamPlayerScreenState::toast(const std::string& text) {
  if (!mounted()) return;
  ui::SnackBarMessengerState* messenger = ui::SnackBarMessenger::maybeOf(context());
  if (!messenger) return;
  messenger->hideCurrent();
  showAppSnackBar(context(), text, {.messenger = messenger});
}

base::Task<> StreamPlayerScreenState::pickAudio() {
  if (!_video) co_return;
  std::vector<PanelRow> rows;
  for (const NativeTrack& t : _video->tracks.audios) rows.push_back({trackLabel(t), t.selected, t.index});
  // The rows are captured by value and copied again for rowsPanel, so the builder can run more
  // than once and does not depend on this coroutine's locals.
  auto showing = panel([rows](ui::Context& cx) { return rowsPanel(cx, tr("Audio"), rows); },
                       TracksPanelMetrics::maxWidthOf(context()));
  const std::optional<std::int64_t> index = answerOf<std::int64_t>(co_await showing);
  // The index is tested first: it is missing when the screen is gone, and then _video must not be
  // read.
  if (!index || !_video) co_return;
  // The answer is the engine's own track index, not a row number, and it is looked up afresh
  // because the track list may have changed while the panel was open. Leaving straight after the
  // await matters too, as the loop's iterator may no longer be valid by then.
  for (const NativeTrack& t : _video->tracks.audios) {
    if (t.index != *index) continue;
    // The party is told the language rather than the index where there is one; a track with index
    // 2 and no language is reported as "2".
    if (_party.viewerPicked) _party.viewerPicked("audio", t.language.value_or(std::to_string(t.index)));
    auto choosing = chooseAudio(t);
    co_await choosing;
    co_return;
  }
  // Reached only when the picked track is no longer listed. The engine gets the bare index, and
  // the party hears nothing.
  engineCall(_video->selectAudio(*index));
}

base::Task<> StreamPlayerScreenState::pickSubtitles() {
  if (args().playback) {
    auto picking = pickStreamSubtitles();
    co_await picking;
    co_return;
  }
  if (!_video) co_return;
  bool anySelected = false;
  // Off answers -1, which keeps 0 free as a real track index. Its mark can be set only after the
  // loop, once it is known that no text track is selected.
  std::vector<PanelRow> rows{{tr("Off"), false, std::int64_t(-1)}};
  for (const NativeTrack& t : _video->tracks.texts) {
    rows.push_back({trackLabel(t), t.selected, t.index});
    anySelected = anySelected || t.selected;
  }
  rows[0].selected = !anySelected;
  auto showing = panel([rows](ui::Context& cx) { return rowsPanel(cx, tr("Subtitles"), rows); },
                       TracksPanelMetrics::maxWidthOf(context()));
  const std::optional<std::int64_t> index = answerOf<std::int64_t>(co_await showing);
  if (!index || !_video) co_return;
  if (*index < 0) {
    // captionLines() shows these lines when there is no playback, so clearing them here removes
    // the caption at once, without waiting for the engine to report the change.
    setState([&] { _engineLines.clear(); });
    engineCall(_video->selectText(std::nullopt));
  } else {
    engineCall(_video->selectText(*index));
  }
}

base::Task<> StreamPlayerScreenState::pickQuality() {
  if (!_video) co_return;
  // _qualityHeight is what the viewer chose, with 0 for Auto, while _video->height is the picture
  // now playing. With 0 chosen and a 720 picture, the Auto row is marked and also names that
  // picture; before a height is known it reads just "Auto".
  const std::string autoLabel = _video->height > 0 ? trf("Auto · {0}", {qualityName(_video->height)}) : tr("Auto");
  std::vector<PanelRow> rows{{autoLabel, _qualityHeight == 0, std::int64_t(0)}};
  for (std::int64_t h : heights()) rows.push_back({qualityName(h), h == _qualityHeight, h});
  auto showing = panel([rows](ui::Context& cx) { return rowsPanel(cx, tr("Quality"), rows); }, kQualityPanelWidth);
  const std::optional<std::int64_t> height = answerOf<std::int64_t>(co_await showing);
  if (!height) co_return;
  auto using_ = useQuality(*height);
  co_await using_;
}

base::Task<> StreamPlayerScreenState::useQuality(std::int64_t height) {
  if (!_video) co_return;
  auto a = _alive.guard();
  // The choice is recorded before the engine is asked, and it stays recorded if the engine's call
  // throws.
  setState([&] { _qualityHeight = height; });
  if (_party.viewerPicked) _party.viewerPicked("quality", std::to_string(height));
  // This copy keeps the engine alive across the await even if _video is replaced or reset in the
  // meantime.
  std::shared_ptr<NativeVideo> engine = _video;
  try {
    auto setting = engine->setQuality(height);
    co_await setting;
  } catch (...) {
  }
  // Only Auto goes on to capFree(): a pick of 1080 ends here, a pick of 0 continues, also after a
  // throw above.
  if (!a || height != 0) co_return;
  auto capping = capFree();
  co_await capping;
}

base::Task<> StreamPlayerScreenState::pickSpeed() {
  const double rate = _rate;
  auto showing = panel(
      [rate](ui::Context& cx) {
        return PlayerPanel({.title = tr("Playback speed"),
                            .content = SpeedPanelBody(rate, [&cx](double picked) { closePlayerPanel(cx, picked); })});
      },
      TracksPanelMetrics::maxWidthOf(context()));
  const std::optional<double> picked = answerOf<double>(co_await showing);
  if (!picked) co_return;
  // captionClock() reads _rate as well, so subtitles drawn by the screen run on at the new speed.
  // The choice is kept even when there is no engine to pass it to.
  setState([&] { _rate = *picked; });
  publishState();
  if (_party.viewerRate) _party.viewerRate(*picked);
  if (_video) engineCall(_video->setRate(*picked));
}

base::Task<> StreamPlayerScreenState::pickSleepTimer() {
  auto a = _alive.guard();
  _controlsLink.wake();
  SleepTimerPanelOptions o{.current = _sleep ? std::optional(_sleep->choice) : std::nullopt,
                           .series = args().series.has_value(),
                           .remainingMs = sleepTimerRemaining(_sleep, base::clock().nowMs())};
  auto showing = showSleepTimerPanel(context(), o);
  const std::optional<SleepTimerPick> pick = co_await showing;
  // This panel does not go through panel(), so the checks for a living screen are made here.
  // Closing it without a pick leaves an armed timer as it was.
  if (!a || !mounted() || !pick) co_return;
  armSleep(pick->choice);
}

// Replaces whatever was armed before. The old timer and a pending sleep are cleared first in every
// case, so two timers can't run side by side; no choice then simply means off.
void StreamPlayerScreenState::armSleep(std::optional<SleepTimerChoice> choice) {
  _sleepTimer.cancel();
  _sleepPending = false;
  if (!choice) {
    setState([&] { _sleep.reset(); });
    return;
  }
  const std::optional<std::int64_t> duration = sleepTimerDurationMs(*choice);
  // A choice without a duration is remembered with no deadline, and no timer is started for it.
  if (!duration) {
    setState([&] { _sleep = ArmedSleepTimer{.choice = *choice}; });
    return;
  }
  const std::int64_t ms = *duration;
  _sleepTimer = base::Timer::once(ms, [this] { sleepFired(); });
  // The timer does the firing; the deadline records when that is due. With a duration of 1800000
  // ms armed at clock 5000, the deadline is 1805000.
  setState([&] { _sleep = ArmedSleepTimer{.choice = *choice, .deadlineMs = base::clock().nowMs() + ms}; });
}

base::Task<> StreamPlayerScreenState::pickEpisode() {
  const std::optional<SeriesPlayback>& series = args().series;
  if (!series || !args().contentId || !series->catalogue) co_return;
  auto a = _alive.guard();
  const std::int64_t id = *args().contentId;
  // Seasons loaded so far, shared by the browser's loader and the final load below. The playing
  // season is put in at the start, so it needs no fetch.
  auto seasons = std::make_shared<std::map<std::string, std::vector<StreamEpisode>>>();
  (*seasons)[series->seasonKey] = series->episodes;
  // A coroutine lambda reads its captures from the lambda object, not from its own frame, so that
  // object must live as long as a call is suspended. A list is stored only after its fetch
  // succeeds: a throw caches nothing, and the next request for that season tries again.
  auto load = base::keeping([seasons, id](std::string key) -> base::Task<std::vector<StreamEpisode>> {
    if (auto it = seasons->find(key); it != seasons->end()) co_return it->second;
    auto fetching = PremiumStreamApi::episodes(id, key);
    std::vector<StreamEpisode> list = co_await fetching;
    (*seasons)[key] = list;
    co_return list;
  });
  _controlsLink.wake();
  EpisodeBrowserInput input{.seriesTitle = args().title,
                            .catalogue = *series->catalogue,
                            .contentId = id,
                            .loadSeason = load,
                            .playingIndex = series->index,
                            .playingSeasonKey = series->seasonKey,
                            .firstSeasonKey = series->seasonKey};
  auto browsing = showEpisodeBrowser(context(), std::move(input));
  const std::optional<EpisodePick> pick = co_await browsing;
  if (!a || !mounted() || _leaving || !pick) co_return;
  // Picking the episode already playing changes nothing. Both parts are compared because the same
  // index occurs in other seasons.
  if (pick->seasonKey == series->seasonKey && pick->index == series->index) co_return;
  std::vector<StreamEpisode> episodes;
  try {
    // Answers from the map if the browser already loaded this season. If the fetch fails, playback
    // simply goes on.
    auto loading = load(pick->seasonKey);
    episodes = co_await loading;
  } catch (...) {
    co_return;
  }
  if (!a || !mounted() || _leaving) co_return;
  StreamPlayerExit exit = exitWith("episode");
  exit.seasonKey = pick->seasonKey;
  // The index counts within the picked season, so that season's list has to travel with it.
  exit.episodes = std::move(episodes);
  exit.index = pick->index;
  leave(std::move(exit));
}

base::Task<> StreamPlayerScreenState::showShortcuts() {
  auto showing = panel(
      [](ui::Context& cx) {
        return PlayerPanel({.title = tr("Keyboard shortcuts"), .content = PlayerShortcutsBody(AppColors::of(cx))});
      },
      kPlayerPanelWidth);
  co_await showing;
}

base::Task<> StreamPlayerScreenState::showDetails() {
  if (!args().contentId) co_return;
  auto a = _alive.guard();
  _controlsLink.wake();
  auto showing = showTitleDetailsPanel(context(), {.contentId = *args().contentId, .heading = args().title});
  const std::optional<TitleLink> link = co_await showing;
  if (!a || !mounted() || !link || !TitleDetailsHooks::openLink) co_return;
  // The callback may run after the screen is gone, so it carries its own guard and tests it before
  // touching this. It answers false when there is no screen left to close, and true once the
  // screen has been told to leave.
  auto opening = TitleDetailsHooks::openLink(context(), *link, [this, a]() -> base::Task<bool> {
    if (!a || !mounted() || _leaving) co_return false;
    leave(exitWith("back"));
    co_return true;
  });
  co_await opening;
}

}  // namespace bl
