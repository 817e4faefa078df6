// The full player's heading: the title, the playing episode's label and its title from the guide.
#include "core/utils/pattern.h"
#include "features/player/data/episode_meta.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/screen/screen_parts.h"
#include "features/player/screen/screen_state.h"

namespace bl {

// Tries the sources in order, and a local label settles it: when that does not parse, the series
// is not consulted.
std::optional<SeasonEpisode> PlayerScreenState::playingCoords() const {
  if (std::optional<std::string> local = _parts->localEpisodeLabel()) return parseEpisodeLabel(*local);
  if (!_series) return std::nullopt;
  const StreamEpisode* e = episode();
  if (!e) return std::nullopt;
  if (std::optional<SeasonEpisode> parsed = parseEpisodeLabel(e->label)) return parsed;
  // A label with text that does not parse gives no place; counting by position is kept for blank
  // labels.
  if (!trimView(e->label).empty() || !_series->catalogue) return std::nullopt;
  // An unlabelled episode counts from the playing season's number.
  const std::optional<SeasonVariant> variant = _series->catalogue->variant(_parts->episodes.seasonKey().value_or(_series->seasonKey));
  if (!variant || !variant->season) return std::nullopt;
  // The index counts from 0: index 4 in a variant of season 2 gives season 2, episode 5.
  return SeasonEpisode{.season = *variant->season, .episode = static_cast<std::int64_t>(_parts->episodes.index()) + 1};
}

// Run at every start: the season's titles, kept while this title plays.
base::Task<> PlayerScreenState::loadEpisodeMeta() {
  auto a = alive();
  const std::optional<SeasonEpisode> coords = playingCoords();
  // With neither a place nor a series there is nothing to look up. A series without a place still
  // goes on, with the season taken from its catalogue if that has one.
  if (!coords && !_series) co_return;
  std::optional<int> season;
  if (coords) {
    season = static_cast<int>(coords->season);
  } else if (_series->catalogue) {
    const std::optional<SeasonVariant> v = _series->catalogue->variant(_parts->episodes.seasonKey().value_or(_series->seasonKey));
    if (v && v->season) season = static_cast<int>(*v->season);
  }
  // Taken before the wait. adopt() gets it next to the owner as it is afterwards, so an answer
  // asked for one title can be told from the title that plays by then.
  const std::string asked = EpisodeTitles::ownerOf(_contentId, _title);
  auto resolving = EpisodeMetaResolver::resolve(_contentId, season, _title);
  EpisodeMetaMap answer = co_await resolving;
  if (!a || !mounted()) co_return;
  if (_episodeTitles.adopt(asked, EpisodeTitles::ownerOf(_contentId, _title), std::move(answer))) setState();
}

std::optional<EpisodeMeta> PlayerScreenState::playingEpisodeMeta() const {
  // Static, so both arms of the conditional below are lasting vectors and the season is passed
  // without a copy.
  static const std::vector<StreamEpisode> none;
  return _episodeTitles.playing(EpisodeTitles::ownerOf(_contentId, _title), playingCoords(),
                                _series ? _parts->episodes.season() : none, _parts->episodes.index());
}

std::string PlayerScreenState::heading() const {
  const std::optional<EpisodeMeta> meta = playingEpisodeMeta();
  const std::optional<std::string> title = meta ? meta->title : std::nullopt;
  if (std::optional<std::string> local = _parts->localEpisodeLabel()) return episodeHeading(_title, *local, title);
  if (_series && episode()) {
    // With no label and no meaningful title there is nothing to add, so the bare title stands.
    if (episode()->label.empty() && !meaningfulEpisodeTitle(title)) return _title;
    return episodeHeading(_title, episode()->label, title);
  }
  return _title;
}

}  // namespace bl
