/*
 * Finds an episode by its number in a title's stream catalogue. partyEpisode() reads the
 * catalogue, keeps the variants that can hold the episode and reads their lists one after another,
 * stopping at the first match. An entry without a number of its own is matched by the number in
 * its label.
 */
#include "features/watch_party/data/party_episode.h"

#include "core/api/api_exception.h"
#include "core/api/premium_stream_api.h"
#include "core/utils/pattern.h"

namespace bl {

namespace {

std::optional<std::int64_t> firstGroup(std::string_view text, const Pattern& pattern) {
  const auto m = pattern.find(text);
  if (!m || !m->group(1)) return std::nullopt;
  return parseIntText(*m->group(1));
}

// The variants an episode of `season` may sit in, in catalogue order: those of that season, and
// for season 0 also the seasonless arcs that cover the episode.
std::vector<const SeasonVariant*> variantsFor(const SeriesCatalogue& series, std::int64_t season,
                                              std::int64_t episode) {
  // The pointers lead into series.variants, so the catalogue must outlive them; partyEpisode()
  // holds it across its waits.
  std::vector<const SeasonVariant*> kept;
  for (const auto& v : series.variants) {
    const bool sameSeason = v.season && *v.season == season;
    // An arc without an end covers everything from its first episode on.
    const bool coveringArc =
        season == 0 && !v.season && v.arc && v.arc->from <= episode && (!v.arc->to || episode <= *v.arc->to);
    if (sameSeason || coveringArc) kept.push_back(&v);
  }
  return kept;
}

}  // namespace

std::optional<std::int64_t> episodeNumberOfLabel(std::string_view label) {
  static const Pattern marked("S\\d{1,3}\\s*E(\\d{1,4})", Pattern::kCaseless);
  // The start or non-digit in front stops a longer number from matching by its last four digits:
  // "Episode 12345" gives none.
  static const Pattern trailing("(?:^|\\D)(\\d{1,4})\\s*$");
  if (auto n = firstGroup(label, marked)) return n;
  return firstGroup(label, trailing);
}

base::Task<std::optional<std::pair<std::string, std::int64_t>>> partyEpisode(std::int64_t contentId,
                                                                             std::int64_t season,
                                                                             std::int64_t episode) {
  std::shared_ptr<StreamCatalogue> catalogue;
  try {
    auto reading = PremiumStreamApi::catalogue(contentId);
    catalogue = co_await reading;
  } catch (const ApiException&) {
    // Covers the catalogue request alone; the episode requests below are outside the try.
    co_return std::nullopt;
  }
  const auto* series = dynamic_cast<const SeriesCatalogue*>(catalogue.get());
  if (!series) co_return std::nullopt;
  for (const SeasonVariant* v : variantsFor(*series, season, episode)) {
    auto listing = PremiumStreamApi::episodes(contentId, v->key);
    const std::vector<StreamEpisode> episodes = co_await listing;
    for (std::size_t i = 0; i < episodes.size(); ++i) {
      const auto& e = episodes[i];
      const auto number = e.showEpisode ? e.showEpisode : episodeNumberOfLabel(e.label);
      // The answer is the place in the list, counted from 0, not the episode number.
      if (number && *number == episode) co_return std::make_pair(v->key, static_cast<std::int64_t>(i));
    }
  }
  co_return std::nullopt;
}

}  // namespace bl
