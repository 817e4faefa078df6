/*
 * Supports stream playback of a series: it numbers episodes, steps between them, converts between
 * stream and file time, and keeps links fresh with a periodic beat. An episode's place comes from
 * its own data first and from its position in the list last. Stepping stays within the loaded list
 * where it can and loads the neighbouring season only at the edges. Beats that overlap share one
 * request, and stopping is final.
 */
#include "features/player/launch/hls_handoff.h"

#include <cmath>
#include <regex>

#include "base/async/event.h"
#include "core/api/hls_links.h"
#include "core/api/premium_stream_api.h"
#include "features/player/data/episode_numbering.h"

namespace bl {

HlsTarget HlsTarget::withContext(LaunchView v) const {
  HlsTarget t = *this;
  t.view = std::move(v);
  return t;
}

HlsTarget HlsTarget::withSeries(SeriesPlayback s) const {
  HlsTarget t = *this;
  t.series = std::move(s);
  // Starting over applied to the episode first launched, so a target moved to another place in the
  // series drops it.
  t.startOver = false;
  return t;
}

std::optional<EpisodePlace> HlsTarget::place() const {
  // The index is checked here because the next line reads the episode at it.
  if (!series || !series->catalogue || series->index >= series->episodes.size()) return std::nullopt;
  return episodePlace(*series->catalogue, series->seasonKey, series->episode(), series->index);
}

// False for every target, so the caller has to start playback some other way.
base::Task<bool> HlsHandoff::start(const HlsTarget&) { co_return false; }

base::Task<> HlsHandoff::openFilePlayer(HlsTarget target, bool startOver) {
  if (!target.view.mounted()) co_return;
  // The parameter decides whether to start over; the target's own flag is not read.
  OpenPlayerArgs args{.contentId = target.contentId,
                      .posterUrl = target.posterUrl,
                      .title = target.title,
                      .options = target.options,
                      .series = target.series,
                      .startOver = startOver};
  auto opening = openPlayer(target.view, std::move(args));
  co_await opening;
}

std::optional<EpisodePlace> seasonEpisodeOfLabel(const std::string& label) {
  // Matches anywhere in the label: "S02 - E05" gives season 2, episode 5. The digit limits keep
  // the numbers well inside what stoll can hold.
  static const std::regex pattern(R"([Ss](\d{1,3})\s*[ ._-]?\s*[Ee](\d{1,4}))");
  std::smatch m;
  if (!std::regex_search(label, m, pattern)) return std::nullopt;
  return EpisodePlace{std::stoll(m[1].str()), std::stoll(m[2].str())};
}

std::optional<EpisodePlace> streamPlaceOf(const StreamEpisode& episode) {
  // A show-wide number outranks the label and carries season 0: number 37 gives {0, 37}.
  if (episode.showEpisode) return EpisodePlace{0, *episode.showEpisode};
  return seasonEpisodeOfLabel(episode.label);
}

EpisodePlace episodePlace(const SeriesCatalogue& catalogue, const std::string& seasonKey, const StreamEpisode& episode,
                          std::size_t index) {
  if (auto p = streamPlaceOf(episode)) return *p;
  std::int64_t season = 1;
  if (auto v = catalogue.variant(seasonKey); v && v->season) season = *v->season;
  // Last resort: index 4 in a variant without a season number gives season 1, episode 5.
  return {season, static_cast<std::int64_t>(index) + 1};
}

std::int64_t streamStartMs(std::int64_t positionSeconds, double offsetSeconds) {
  const auto ms =
      static_cast<std::int64_t>(std::llround((static_cast<double>(positionSeconds) - offsetSeconds) * 1000));
  // Position 100 with offset 40.5 gives 59500 ms. A position before the offset would be negative
  // and starts at 0.
  return ms < 0 ? 0 : ms;
}

std::int64_t fileSeconds(std::int64_t ms, double offsetSeconds) {
  // The reverse of the above: 59500 ms with offset 40.5 gives 100 again.
  return static_cast<std::int64_t>(std::llround(static_cast<double>(ms) / 1000.0 + offsetSeconds));
}

base::Task<std::optional<SeriesPlayback>> stepSeries(SeriesPlayback series, StreamPlayerExit exit,
                                                     EpisodeLoader loader) {
  const std::string& reason = exit.reason;
  int step = 0;
  if (reason == "next" || reason == "ended") {
    if (series.index + 1 < series.episodes.size()) {
      series.index += 1;
      co_return series;
    }
    step = 1;
  } else if (reason == "prev") {
    // The index is unsigned, so it is tested against 1 before the subtraction, which would wrap at
    // 0.
    if (series.index >= 1 && series.index - 1 < series.episodes.size()) {
      series.index -= 1;
      co_return series;
    }
    step = -1;
  } else if (reason == "episode") {
    if (!exit.seasonKey || exit.episodes.empty() || !exit.index) co_return std::nullopt;
    co_return SeriesPlayback{series.catalogue, *exit.seasonKey, std::move(exit.episodes), *exit.index};
  } else {
    co_return std::nullopt;
  }
  if (!series.catalogue || !loader) co_return std::nullopt;
  auto neighbour = seasonNeighbour(seasonVariantViews(series.catalogue->variants),
                                   seasonVariantViews(series.catalogue->distinctSeasons()), series.seasonKey, step);
  if (!neighbour) co_return std::nullopt;
  std::vector<StreamEpisode> episodes;
  try {
    auto loading = loader(neighbour->key);
    episodes = co_await loading;
  } catch (...) {
    co_return std::nullopt;
  }
  // Also protects the size minus one below from wrapping.
  if (episodes.empty()) co_return std::nullopt;
  // Going forward enters a season at its first episode, going back at its last: index 9 of ten.
  const std::size_t index = step > 0 ? 0 : episodes.size() - 1;
  co_return SeriesPlayback{series.catalogue, neighbour->key, std::move(episodes), index};
}

struct HlsBeat::Flight {
  base::Event done;
};

HlsBeat::HlsBeat(std::int64_t contentId, std::string base, std::optional<std::int64_t> season,
                 std::optional<std::int64_t> episode)
    : _contentId(contentId), _base(std::move(base)), _season(season), _episode(episode) {}

void HlsBeat::start() {
  // A stopped beat cannot be started again, and a second start while the timer runs does nothing.
  if (*_stopped || _timer.active()) return;
  _timer = base::Timer::periodic(kDefaultIntervalMs, [this] { base::spawn(beat()); });
}

base::Task<> HlsBeat::beat() {
  if (*_stopped) co_return;
  std::shared_ptr<Flight> flight = _inFlight;
  if (!flight) {
    // Stored before sending, so a beat that comes meanwhile waits on this flight and does not send
    // another.
    flight = _inFlight = std::make_shared<Flight>();
    base::spawn(send(flight));
  }
  co_await flight->done.wait();
}

base::Task<> HlsBeat::send(std::shared_ptr<Flight> flight) {
  // A separate hold on the flag, since the object may be gone when the call returns. This relies
  // on stop() having run by then.
  auto stopped = _stopped;
  try {
    PremiumStreamApi::BeatOptions options{.episode = _episode, .season = _season, .linkExp = HlsLinks::exp(_base)};
    auto call = PremiumStreamApi::beat(_contentId, options);
    std::optional<HlsPlayback> answer = co_await call;
    if (answer && !*stopped) {
      HlsLinks::note(answer->base);
      HlsLinks::note(answer->master);
    }
  } catch (...) {
    // A failed beat is tried again at the next tick.
  }
  // The flag is tested first because the member may be touched only while the beat is not stopped.
  if (!*stopped && _inFlight == flight) _inFlight.reset();
  // Set on every path, or those waiting on this flight would hang.
  flight->done.set();
}

// A request already sent is not cancelled; its links are ignored when it returns.
void HlsBeat::stop() {
  *_stopped = true;
  _timer.cancel();
}

}  // namespace bl
