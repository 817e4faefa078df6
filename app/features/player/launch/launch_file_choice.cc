/*
 * Turns what is known about a series or a film into one choice or one order, mostly by building
 * vectors of integer terms in which a lower value is better. On the series side a season key is
 * settled first, because the saved episode index counts only for the season it was saved under. On
 * the film side files pass through three stages: rank terms, a possible move of one 720-class item
 * to the front, and a regrouping by link speed. filmStreamOrder keeps its input order and uses the
 * terms only for that move, while rankedCandidates sorts by them. An empty optional means that no
 * choice could be made or that a figure is unknown.
 */
#include "features/player/launch/launch_file_choice.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "core/utils/stream_names.h"
#include "features/content/data/download_file.h"
#include "features/home/data/continue_watching.h"
#include "features/player/data/audio_language.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/data/language_codes.h"
#include "features/player/data/stream_option.h"

namespace bl {

namespace {

using Terms = std::vector<std::int64_t>;

// A label that is present but holds no readable height does not end the search; the file name is
// tried next.
std::optional<int> heightOf(const std::optional<std::string>& resolution, const std::string& name) {
  if (resolution) {
    if (auto h = resolutionHeight(*resolution)) return h;
  }
  return resolutionHeight(parseResolution(name));
}

// The length test comes first so that b[i] stays in range. The casts to unsigned char are needed
// because std::tolower is undefined for negative char values.
bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The rank is the index in the list, whatever the letter case: "psa" gives 2. An absent or
// unlisted encoder gets 4, behind the four listed ones.
int encoderRank(const std::optional<std::string>& encoder) {
  if (!encoder) return 4;
  static const char* order[] = {"Pahe", "GalaxyRG", "PSA", "YTS"};
  for (int i = 0; i < 4; ++i) {
    if (sameText(*encoder, order[i])) return i;
  }
  return 4;
}

// Expects the list in its intended order and moves at most one item. With heights 2160, 1080 and
// 720 and equal leading terms, the result is 720, 2160, 1080: the others keep their order. Nothing
// moves when the first item is below 1000 or has no known height.
template <typename T>
std::vector<T> sevenTwentyFirst(std::vector<std::pair<T, Terms>> ranked,
                                const std::function<std::optional<int>(const T&)>& height) {
  std::vector<T> out;
  out.reserve(ranked.size());
  if (ranked.size() >= 2) {
    std::optional<int> top = height(ranked.front().first);
    if (top && *top >= 1000) {
      const Terms& lead = ranked.front().second;
      for (std::size_t i = 1; i < ranked.size(); ++i) {
        std::optional<int> h = height(ranked[i].first);
        const Terms& t = ranked[i].second;
        // Terms 0 and 1 are the release grade and the running-time fit pushed first by
        // streamRankTerms, so changing the order there changes this test too. The later terms are
        // left out: a candidate may lose on source or codec and still move.
        if (h && *h >= 700 && *h <= 999 && t[0] <= lead[0] && t[1] <= lead[1]) {
          auto moved = std::move(ranked[i]);
          ranked.erase(ranked.begin() + static_cast<std::ptrdiff_t>(i));
          ranked.insert(ranked.begin(), std::move(moved));
          // The vector has shifted, so lead and t no longer refer to the items they were taken
          // from. Leaving the loop here keeps them from being read again.
          break;
        }
      }
    }
  }
  for (auto& p : ranked) out.push_back(std::move(p.first));
  return out;
}

// Splits the items by whether their demand fits the link, keeping the given order inside both
// groups. With no measured link or fewer than two items the list comes back as it was.
template <typename T>
std::vector<T> budgeted(const std::vector<T>& items, std::optional<std::int64_t> linkKbps,
                        const std::function<std::optional<std::int64_t>(const T&)>& demand) {
  if (!linkKbps || items.size() < 2) return items;
  // A quarter of the link is kept as headroom. The division truncates: 10666 * 3 / 4 gives 7999.
  const std::int64_t budget = *linkKbps * 3 / 4;
  std::vector<T> fits, rest;
  for (const T& item : items) {
    // An unknown demand counts as not fitting, so such an item goes behind those known to fit.
    auto d = demand(item);
    (d && *d <= budget ? fits : rest).push_back(item);
  }
  if (!fits.empty()) {
    fits.insert(fits.end(), rest.begin(), rest.end());
    return fits;
  }
  // Stands in for an unknown demand when nothing fits, so that an item with an ordinary known
  // demand is preferred. If every demand is unknown, best stays 0 and the order does not change.
  constexpr std::int64_t kUnknown = std::int64_t{1} << 30;
  std::size_t best = 0;
  std::int64_t bestDemand = demand(items[0]).value_or(kUnknown);
  for (std::size_t i = 1; i < items.size(); ++i) {
    std::int64_t d = demand(items[i]).value_or(kUnknown);
    // Strictly less, so that of two equal demands the one ranked earlier wins.
    if (d < bestDemand) {
      best = i;
      bestDemand = d;
    }
  }
  std::vector<T> out{items[best]};
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != best) out.push_back(items[i]);
  }
  return out;
}

// An empty label is passed on as absent, and the height then comes from the file name.
std::optional<int> fileHeight(const ApiFile& f) {
  return heightOf(f.resolutionLabel.empty() ? std::nullopt : std::optional<std::string>(f.resolutionLabel), f.fileName);
}

}  // namespace

// Channel 5 and message 12 give "5:12". Saved entries are compared with this text, so a change of
// format would stop them from matching.
std::string episodeFileKey(const StreamEpisode& e) {
  return std::to_string(e.channelId) + ":" + std::to_string(e.messageId);
}

// ---- Series

std::optional<SeasonChoice> seriesLaunchSeason(const SeriesCatalogue& catalogue,
                                               const std::optional<std::string>& asked,
                                               const std::optional<std::string>& saved,
                                               const std::optional<std::string>& savedLabel) {
  // A remembered or requested key counts only while the catalogue still has it. A missing asked
  // key falls through to the saved one.
  if (asked && catalogue.variant(*asked)) return SeasonChoice{*asked, false};
  if (saved && catalogue.variant(*saved)) return SeasonChoice{*saved, false};
  // The label is used only when no season was asked for. An asked key that is gone, with no usable
  // saved key, leads to the best variant below, not to the season of the saved label.
  if (saved && !asked) {
    if (auto key = seriesRekeyedSeasonKey(catalogue, savedLabel)) return SeasonChoice{*key, true};
  }
  if (auto key = bestVariantKey(catalogue)) return SeasonChoice{*key, false};
  return std::nullopt;
}

// Finds the first variant with the label's season and lets bestVariantKey choose among its
// siblings, so "S02E04" may lead to another variant of season 2 than the first one listed.
std::optional<std::string> seriesRekeyedSeasonKey(const SeriesCatalogue& catalogue,
                                                  const std::optional<std::string>& label) {
  if (!label) return std::nullopt;
  auto place = parseEpisodeLabel(*label);
  if (!place) return std::nullopt;
  for (const SeasonVariant& v : catalogue.variants) {
    if (v.season == place->season) return bestVariantKey(catalogue, v.key);
  }
  return std::nullopt;
}

// The starting key is the given one, else the catalogue default, else the first variant. Empty
// only when none of these exists.
std::optional<std::string> bestVariantKey(const SeriesCatalogue& catalogue, const std::optional<std::string>& of,
                                          bool preferAmharic) {
  std::optional<std::string> key = of;
  if (!key) key = catalogue.defaultSeasonKey;
  if (!key && !catalogue.variants.empty()) key = catalogue.variants.front().key;
  if (!key) return std::nullopt;
  std::vector<SeasonVariant> siblings = catalogue.siblingsOf(*key);
  // With no alternatives the key is returned as it is, without a check that the catalogue knows
  // it.
  if (siblings.size() < 2) return key;
  // Holds pointers into siblings, so that vector must stay unchanged until the winning key has
  // been copied out.
  std::vector<std::pair<const SeasonVariant*, Terms>> ranked;
  for (std::size_t i = 0; i < siblings.size(); ++i) {
    const SeasonVariant& v = siblings[i];
    const AudioTags tags = parseAudioTags(v.label, true);
    std::int64_t distance = 0;
    // Preferred Amharic variants are compared by their distance from 720: 1080 gives 360, 480
    // gives 240, and an unreadable height counts as 720. The others keep 0, which is harmless
    // because the language term before it already separates them.
    if (v.amharic && preferAmharic) distance = std::abs(resolutionHeight(parseResolution(v.label)).value_or(720) - 720);
    // From strongest to weakest: language, distance, dual or multiple audio, height class, codec
    // class, the starting key itself, position. A 720p hevc variant thus beats a 1080p h264 one,
    // as height comes before codec. The position makes every vector different.
    ranked.push_back({&v,
                      {v.amharic == preferAmharic ? 0 : 1, distance, (tags.dual || tags.multi) ? 0 : 1,
                       heightClass(resolutionHeight(parseResolution(v.label))), codecClass(parseCodec(v.label)),
                       v.key == *key ? 0 : 1, static_cast<std::int64_t>(i)}});
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return compareRankTerms(a.second, b.second) < 0; });
  return ranked.front().first->key;
}

std::optional<std::string> englishSeasonKey(const SeriesCatalogue& catalogue, const std::string& key) {
  auto v = catalogue.variant(key);
  if (!v || !v->amharic) return std::nullopt;
  auto best = bestVariantKey(catalogue, key, false);
  if (!best) return std::nullopt;
  auto bv = catalogue.variant(*best);
  // Non-Amharic siblings sort first in this call, so an Amharic winner means that the group has no
  // other.
  if (bv && bv->amharic) return std::nullopt;
  return best;
}

// The reverse of englishSeasonKey. It answers only for a season that is not Amharic, and HLS
// season keys are left out.
std::optional<std::string> amharicSeasonFor(const SeriesCatalogue& catalogue, const std::string& key) {
  auto v = catalogue.variant(key);
  if (!v || v->amharic || isHlsSeasonKey(key)) return std::nullopt;
  auto best = bestVariantKey(catalogue, key);
  if (!best) return std::nullopt;
  auto bv = catalogue.variant(*best);
  if (bv && bv->amharic) return best;
  return std::nullopt;
}

bool isHlsSeasonKey(const std::string& key) {
  // The length limit and the digit test keep std::stoll from throwing: twelve digits fit a long
  // long, and an empty or non-numeric key never reaches it.
  if (key.empty() || key.size() > 12) return false;
  if (!std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  const long long n = std::stoll(key);
  return n >= 1'900'000'000 && n <= 1'900'000'399;
}

// The choice remembered for this title wins over the general preference, which is loaded only when
// the title has none. With neither stored, the answer is true.
base::Task<bool> wantsAmharic(std::int64_t contentId) {
  auto memory = AudioTitleMemory::load(contentId);
  std::optional<std::string> code = co_await memory;
  if (!code) {
    auto prefs = AudioLanguagePrefs::load();
    code = co_await prefs;
  }
  co_return !code || *code == "amh";
}

bool resumeIsInExtras(const SeriesCatalogue& catalogue, const std::optional<std::string>& savedKey) {
  if (!savedKey) return false;
  auto v = catalogue.variant(*savedKey);
  if (!v || !v->extras) return false;
  // A series made up of extras alone answers false, since it has no regular season to set them
  // against.
  return std::any_of(catalogue.variants.begin(), catalogue.variants.end(),
                     [](const SeasonVariant& x) { return !x.extras; });
}

std::optional<std::size_t> seriesRekeyedEpisodeIndex(const std::vector<StreamEpisode>& episodes,
                                                     const std::optional<std::string>& fileKey,
                                                     const std::optional<std::string>& label) {
  if (fileKey) {
    for (std::size_t i = 0; i < episodes.size(); ++i) {
      if (episodeFileKey(episodes[i]) == *fileKey) return i;
    }
    // A file key decides alone. If its file is not in the list the answer is empty, even when a
    // label could have matched.
    return std::nullopt;
  }
  if (!label) return std::nullopt;
  auto want = parseEpisodeLabel(*label);
  if (!want) return std::nullopt;
  for (std::size_t i = 0; i < episodes.size(); ++i) {
    // want holds a value here, so an episode whose label cannot be parsed never matches. The first
    // match wins.
    if (parseEpisodeLabel(episodes[i].label) == want) return i;
  }
  return std::nullopt;
}

// With a count of 0 the result is still 0, which is no valid index then, so an empty season needs
// its own check.
std::size_t seriesLaunchIndex(std::size_t count, std::optional<std::int64_t> asked,
                              std::optional<std::int64_t> savedIndex, const std::optional<std::string>& savedKey,
                              const std::string& key) {
  const auto inRange = [count](std::int64_t i) { return i >= 0 && static_cast<std::size_t>(i) < count; };
  if (asked) return inRange(*asked) ? static_cast<std::size_t>(*asked) : 0;
  // An index means something only within its own season; index 3 saved under "s1" is ignored when
  // "s2" is launched.
  if (savedKey == key && savedIndex && inRange(*savedIndex)) return static_cast<std::size_t>(*savedIndex);
  return 0;
}

// The arguments are taken by value because the coroutine can suspend, and references to a caller's
// objects might not outlive that.
base::Task<> followMovedEpisode(std::int64_t contentId, ContinueEntry entry, StreamEpisode episode, std::size_t index,
                                std::string key) {
  const std::string moved = episodeFileKey(episode);
  if (entry.fileKey == moved) co_return;
  const auto to = static_cast<std::int64_t>(index);
  // The place is rekeyed only if the index changed, with the same season key on both sides. The
  // file is repointed afterwards, and only for an entry that had a file key.
  if (entry.episodeIndex && *entry.episodeIndex != to) {
    auto rekeying = ContinueWatching::instance().rekey(contentId, entry.episodeIndex, key, to, key);
    co_await rekeying;
  }
  if (entry.fileKey) {
    auto repointing = ContinueWatching::instance().repointFile(contentId, entry.fileKey, moved);
    co_await repointing;
  }
}

// ---- Films

int heightClass(std::optional<int> height) {
  // An unknown height ranks level with one below 400.
  if (!height) return 4;
  const int h = *height;
  if (h >= 700 && h <= 999) return 0;
  if (h >= 1000 && h <= 1439) return 1;
  if (h >= 400 && h <= 699) return 2;
  if (h >= 1440) return 3;
  return 4;
}

int codecClass(const std::optional<std::string>& codec) {
  // A missing codec sits between hevc and av1, so av1 is the only one ranked below an unknown.
  if (!codec) return 2;
  if (*codec == "h264") return 0;
  if (*codec == "hevc") return 1;
  if (*codec == "av1") return 3;
  return 2;
}

std::vector<std::int64_t> streamRankTerms(const RankInput& in) {
  Terms t;
  t.reserve(14);
  t.push_back(releaseGrade(in.name, in.source, in.lowTrust));
  // 1 is neutral and stays when either time is missing. Both a share and a number of seconds must
  // be passed to leave it: for a 100-minute film, 6400 s gives 0, 6100 s stays 1 and 5000 s gives
  // 2.
  int fit = 1;
  if (in.durationSeconds && in.runtimeMinutes && *in.durationSeconds > 0 && *in.runtimeMinutes > 0) {
    const double d = static_cast<double>(*in.durationSeconds);
    const double r = static_cast<double>(*in.runtimeMinutes * 60);
    if (d >= 1.05 * r && d - r >= 240) {
      fit = 0;
    } else if (d <= 0.85 * r && r - d >= 300) {
      fit = 2;
    }
  }
  t.push_back(fit);
  t.push_back(decodeBurdenRank(in.name));
  const std::optional<int> height = heightOf(in.resolution, in.name);
  const std::optional<std::string> encoder = parseEncoder(in.name);
  const bool smallEncoder = encoder && (sameText(*encoder, "Pahe") || sameText(*encoder, "PSA"));
  // These encoders earn the better term only from a height of 700 up, or when the height is
  // unknown.
  t.push_back(smallEncoder && (!height || *height >= 700) ? 0 : 1);
  t.push_back(releaseSourceRank(in.name, in.source));
  // A stated bitrate comes first, else the average from size and duration: 3,000,000,000 bytes
  // over 6000 s give 4000 kbps and term 0. Without either, the size alone is graded, and an
  // unknown size gets the middling 1.
  std::optional<std::int64_t> kbps;
  if (in.bitrateKbps && *in.bitrateKbps >= 1) {
    kbps = in.bitrateKbps;
  } else if (in.sizeBytes >= 1 && in.durationSeconds && *in.durationSeconds >= 1) {
    kbps = in.sizeBytes * 8 / (*in.durationSeconds * 1000);
  }
  if (kbps) {
    t.push_back(*kbps <= 5000 ? 0 : *kbps <= 10000 ? 1 : *kbps <= 20000 ? 2 : 3);
  } else if (in.sizeBytes <= 0) {
    t.push_back(1);
  } else {
    t.push_back(in.sizeBytes <= 6'979'321'856    ? 0
                : in.sizeBytes <= 13'421'772'800 ? 1
                : in.sizeBytes <= 26'843'545'600 ? 2
                                                 : 3);
  }
  t.push_back(heightClass(height));
  t.push_back(codecClass(parseCodec(in.name)));
  t.push_back(in.hdr || isHdrRelease(in.name) ? 1 : 0);
  t.push_back(encoderRank(encoder));
  t.push_back(editionNameRank(in.name));
  t.push_back(in.hasSubtitles ? 0 : 1);
  // Between otherwise equal files the smaller comes first, and the position then settles what is
  // left, so equal files keep their incoming order.
  t.push_back(in.sizeBytes);
  t.push_back(in.position);
  return t;
}

std::vector<ApiFile> filmStreamOrder(const std::vector<ApiFile>& files, std::optional<std::int64_t> linkKbps,
                                     std::optional<std::int64_t> runtimeMinutes) {
  std::vector<std::pair<ApiFile, Terms>> kept;
  for (const ApiFile& f : files) {
    // A file lacking either id is dropped before it takes a position, so positions count only the
    // kept files.
    if (!f.channelId || !f.messageId) continue;
    std::string upper = f.source.value_or("");
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    RankInput in{.durationSeconds = f.duration,
                 .hasSubtitles = f.engSubtitle,
                 .position = static_cast<std::int64_t>(kept.size()),
                 .hdr = f.isHdr,
                 .name = f.fileName,
                 .resolution = f.resolutionLabel.empty() ? std::nullopt : std::optional<std::string>(f.resolutionLabel),
                 .runtimeMinutes = runtimeMinutes,
                 .sizeBytes = f.fileSizeBytes,
                 .source = f.source,
                 .lowTrust = upper == "LOW"};
    Terms terms = streamRankTerms(in);
    kept.emplace_back(f, std::move(terms));
  }
  if (kept.empty()) return {};
  // There is no sort before this step: the incoming order is the ranking, and the terms only
  // decide whether a 720-class file moves up.
  std::vector<ApiFile> ordered = sevenTwentyFirst<ApiFile>(std::move(kept), fileHeight);
  return budgetedFiles(ordered, linkKbps, runtimeMinutes);
}

// Unlike filmStreamOrder this one sorts. Source and lowTrust stay at their defaults here, so those
// terms rest on the candidate's name.
std::vector<StreamCandidate> rankedCandidates(const std::vector<StreamCandidate>& candidates,
                                              std::optional<std::int64_t> runtimeMinutes) {
  std::vector<std::pair<StreamCandidate, Terms>> ranked;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    const StreamCandidate& c = candidates[i];
    RankInput in{.durationSeconds = c.durationSeconds,
                 .hasSubtitles = c.hasSubtitles,
                 .position = static_cast<std::int64_t>(i),
                 .hdr = c.isHdr,
                 .name = c.name,
                 .resolution = c.resolution,
                 .runtimeMinutes = runtimeMinutes,
                 .sizeBytes = c.sizeBytes,
                 .bitrateKbps = c.videoBitrateKbps};
    Terms terms = streamRankTerms(in);
    ranked.emplace_back(c, std::move(terms));
  }
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return compareRankTerms(a.second, b.second) < 0; });
  return sevenTwentyFirst<StreamCandidate>(std::move(ranked),
                                           [](const StreamCandidate& c) { return heightOf(c.resolution, c.name); });
}

std::vector<StreamCandidate> budgetedCandidates(const std::vector<StreamCandidate>& ranked,
                                                std::optional<std::int64_t> linkKbps) {
  return budgeted<StreamCandidate>(ranked, linkKbps, candidateDemandKbps);
}

// Demand is worked out from the film's running time, not from a file's own duration. Without a
// running time all demands are unknown and the order stays.
std::vector<ApiFile> budgetedFiles(const std::vector<ApiFile>& ranked, std::optional<std::int64_t> linkKbps,
                                   std::optional<std::int64_t> runtimeMinutes) {
  return budgeted<ApiFile>(
      ranked, linkKbps, [runtimeMinutes](const ApiFile& f) { return fileDemandKbps(f.fileSizeBytes, runtimeMinutes); });
}

std::optional<std::int64_t> candidateDemandKbps(const StreamCandidate& c) {
  return StreamOption::candidateDemand(c.sizeBytes, c.videoBitrateKbps, c.durationSeconds);
}

std::optional<std::int64_t> fileDemandKbps(std::int64_t sizeBytes, std::optional<std::int64_t> runtimeMinutes) {
  // Also keeps the division below from dividing by zero. 4,500,000,000 bytes over 100 minutes give
  // 6000 kbps.
  if (!runtimeMinutes || *runtimeMinutes < 1 || sizeBytes <= 0) return std::nullopt;
  return sizeBytes * 8 / (*runtimeMinutes * 60 * 1000);
}

}  // namespace bl
