/*
 * Reads season and episode numbers out of labels and file names, and works out which season
 * variant or downloaded episode comes next. The parsers search the text with a pattern and give
 * nullopt when nothing matches. seasonNeighbour orders the seasons, steps to one and leaves the
 * choice of encode within it to seasonVariantKeyFor. LocalEpisodeRun moves by index over a list
 * that its copies share.
 */
#include "features/player/data/episode_numbering.h"

#include <algorithm>

#include "core/utils/pattern.h"
#include "core/utils/stream_names.h"

namespace bl {

std::optional<SeasonEpisode> parseEpisodeLabel(std::optional<std::string_view> text) {
  static const Pattern p(R"(s(?:eason)?[\s._-]*(\d{1,3})[\s._-]*e(?:p(?:isode)?)?[\s._-]*(\d{1,4}))",
                         Pattern::kCaseless);
  std::string_view t = trimView(text.value_or(""));
  if (t.empty()) return std::nullopt;
  auto m = p.find(t);
  if (!m) return std::nullopt;
  // Both groups are mandatory in the pattern, so a match has both and the dereferences hold.
  return SeasonEpisode{*parseIntText(*m->group(1)), *parseIntText(*m->group(2))};
}

std::optional<FileEpisodeRange> fileEpisodes(std::string_view name, std::string_view label) {
  // The lookahead rejects a range end that runs on into a letter or digit: in "S01E01-1080p" the
  // "p" rules out 1080, and shorter cuts such as 108 are followed by a digit, so the optional tail
  // is dropped.
  static const Pattern p(R"(s(\d{1,3})[\s._-]*e(\d{1,4})(?:(?:-e?|e)(\d{1,4})(?![\da-z]))?)", Pattern::kCaseless);
  auto m = p.find(name);
  if (!m) m = p.find(label);
  if (!m) return std::nullopt;
  std::int64_t from = *parseIntText(*m->group(2));
  std::int64_t to = m->group(3) ? *parseIntText(*m->group(3)) : from;
  // A range covers at most four episodes: 3 to 6 stays, while 9 to 14 and the backward 5 to 3
  // shrink to their first episode.
  if (!(from < to && to <= from + 3)) to = from;
  return FileEpisodeRange{from, to};
}

namespace {
const SeasonVariantView* byKey(const std::vector<SeasonVariantView>& variants, const std::string& key) {
  for (const auto& v : variants) {
    if (v.key == key) return &v;
  }
  return nullptr;
}

// Lower ranks win. It orders the fallback when no candidate has the current encode.
int encodeRank(const SeasonVariantView& v) {
  auto res = parseResolution(v.label);
  auto codec = parseCodec(v.label);
  if (res == "720p" && codec == "h264") return 0;
  if (res == "720p" && codec == "hevc") return 1;
  if (codec == "h264") return 2;
  if (codec == "hevc") return 3;
  return 4;
}
}  // namespace

std::string seasonVariantKeyFor(const std::vector<SeasonVariantView>& variants, std::optional<int> season,
                                const std::string& currentKey) {
  const SeasonVariantView* current = byKey(variants, currentKey);
  std::vector<const SeasonVariantView*> candidates;
  for (const auto& v : variants) {
    if (v.season == season) candidates.push_back(&v);
  }
  // With no variant of that season the current key comes back, so the result may belong to another
  // season.
  if (candidates.empty()) return currentKey;
  auto res = current ? parseResolution(current->label) : std::nullopt;
  auto codec = current ? parseCodec(current->label) : std::nullopt;
  for (const auto* c : candidates) {
    if (parseResolution(c->label) == res && parseCodec(c->label) == codec) return c->key;
  }
  const SeasonVariantView* best = candidates.front();
  for (const auto* c : candidates) {
    // The strict comparison keeps the earlier variant in catalogue order when ranks tie.
    if (encodeRank(*c) < encodeRank(*best)) best = c;
  }
  return best->key;
}

std::optional<SeasonVariantView> seasonNeighbour(const std::vector<SeasonVariantView>& variants,
                                                 const std::vector<SeasonVariantView>& distinctSeasons,
                                                 const std::string& currentKey, int step) {
  const SeasonVariantView* current = byKey(variants, currentKey);
  if (!current || !current->season) return std::nullopt;
  std::vector<SeasonVariantView> seasons;
  for (const auto& v : distinctSeasons) {
    if (v.season) seasons.push_back(v);
  }
  // Entries without a season were dropped above, which makes the dereferences in the comparison
  // valid.
  std::stable_sort(seasons.begin(), seasons.end(), [](const auto& a, const auto& b) { return *a.season < *b.season; });
  auto it = std::find_if(seasons.begin(), seasons.end(), [&](const auto& v) { return v.season == current->season; });
  if (it == seasons.end()) return std::nullopt;
  std::int64_t at = (it - seasons.begin()) + step;
  if (at < 0 || at >= static_cast<std::int64_t>(seasons.size())) return std::nullopt;
  const SeasonVariantView& found = seasons[static_cast<std::size_t>(at)];
  // The entry in distinctSeasons may carry a different encode, so the key is chosen again among
  // all variants.
  std::string key = seasonVariantKeyFor(variants, found.season, currentKey);
  if (const auto* v = byKey(variants, key)) return *v;
  return found;
}

std::optional<LocalEpisodeIdentity> localEpisodeIdentity(std::optional<std::string_view> label) {
  static const Pattern p(R"(^S(\d{1,3})E(\d{1,4})$)");
  if (!label) return std::nullopt;
  auto m = p.find(*label);
  if (!m) return std::nullopt;
  return LocalEpisodeIdentity{"local:S" + std::string(*m->group(1)), *parseIntText(*m->group(2))};
}

std::optional<LocalEpisodeRun> LocalEpisodeRun::step(int delta) const {
  std::int64_t next = static_cast<std::int64_t>(index) + delta;
  // The sum is signed and 64 bits wide, so stepping back from index 0 gives -1 and not a huge
  // index.
  if (next < 0 || next >= static_cast<std::int64_t>(_episodes->size())) return std::nullopt;
  return LocalEpisodeRun(_episodes, static_cast<std::size_t>(next));
}

}  // namespace bl
