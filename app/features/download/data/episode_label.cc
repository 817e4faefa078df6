/*
 * Reads season and episode numbers out of a file name and writes them in one padded form, so
 * "s1e2" and "S01E02" give the same label. A joined season and episode is tried first, then a lone
 * episode whose season comes from elsewhere in the name or from the caller's label.
 */
#include "episode_label.h"

#include "core/utils/pattern.h"

namespace bl {

namespace {

const Pattern& episodeInName() {
  static const Pattern p("[Ss](\\d{1,2})[ ._-]?[Ee](\\d{1,3})");
  return p;
}

// The guards on both sides refuse "Sleep 7" and four-digit numbers; "Ep 07v2" still reads as 07.
const Pattern& bareEpisodeInName() {
  static const Pattern p("(?<![A-Za-z0-9])(?:Episode|Ep|E)[ ._-]?(\\d{1,3})(?:v\\d)?(?![A-Za-z0-9])",
                         Pattern::kCaseless);
  return p;
}

const Pattern& seasonInName() {
  static const Pattern p("(?<![A-Za-z0-9])(?:[Ss][Ee][Aa][Ss][Oo][Nn][ ._-]?|S)(\\d{1,2})(?![A-Za-z0-9])");
  return p;
}

std::int64_t number(std::string_view digits) { return parseIntText(digits).value_or(0); }

std::string padded(std::int64_t n) {
  std::string s = std::to_string(n);
  return s.size() < 2 ? std::string(2 - s.size(), '0') + s : s;
}

std::optional<std::int64_t> seasonIn(std::string_view text) {
  auto m = seasonInName().find(text);
  if (!m) return std::nullopt;
  return number(*m->group(1));
}

}  // namespace

std::string episodeLabelFor(std::int64_t season, std::int64_t episode) {
  return "S" + padded(season) + "E" + padded(episode);
}

std::optional<std::string> episodeLabelOf(std::string_view fileName, EpisodeLabelOptions options) {
  if (auto m = episodeInName().find(fileName)) return episodeLabelFor(number(*m->group(1)), number(*m->group(2)));
  auto bare = bareEpisodeInName().find(fileName);
  if (!bare) return std::nullopt;
  std::int64_t episode = number(*bare->group(1));
  if (episode == 0) return std::nullopt;
  std::optional<std::int64_t> season = seasonIn(fileName);
  if (!season) {
    if (!options.seasonLabel) return std::nullopt;
    // A label without a number, such as "Specials", counts as season 1; having no label at all
    // gives no answer.
    season = seasonIn(*options.seasonLabel).value_or(1);
  }
  return episodeLabelFor(*season, episode);
}

}  // namespace bl
