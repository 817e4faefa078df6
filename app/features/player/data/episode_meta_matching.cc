/*
 * Season entries are paired with files by trying a sequence of layouts and taking the first that
 * fits. matchEpisodeMeta reads each file's episode range, then tries splitting double-length
 * entries, merging consecutive parts, matching by number and finally matching by position. The
 * split and merge layouts must be backed by names, running times or sizes, since a wrong guess
 * would shift every later title. Each layout yields one slot per file, in file order, empty where
 * nothing fits. matchedEpisodeMeta keeps the latest result for row-by-row callers, while
 * withComingSoon works from the same ranges to interleave announced episodes.
 */
#include "features/player/data/episode_meta_matching.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/utils/pattern.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/data/playback_env.h"

namespace bl {

namespace {

using Range = FileEpisodeRange;

// A file without a readable number takes its 1-based place in the list, so the result always has
// one range per file and can be indexed alongside files.
std::vector<Range> rangesOf(const std::vector<EpisodeFileView>& files) {
  std::vector<Range> out;
  for (std::size_t i = 0; i < files.size(); ++i) {
    auto r = fileEpisodes(files[i].name, files[i].label);
    out.push_back(r ? *r : Range{static_cast<std::int64_t>(i + 1), static_cast<std::int64_t>(i + 1)});
  }
  return out;
}

std::vector<EpisodeMeta> seasonEntries(const EpisodeMetaMap& meta, int season) {
  std::vector<EpisodeMeta> out;
  for (const auto& [key, m] : meta) {
    if (m.season == season) out.push_back(m);
  }
  // The map is ordered by its text keys, where "1:10" comes before "1:2", so the entries need
  // sorting by number before anyone relies on front(), back() or places.
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.episode < b.episode; });
  return out;
}

// Needs at least one record. A single record is returned whole; several become one that keeps the
// first one's number, overview and stills.
EpisodeMeta join(const std::vector<EpisodeMeta>& records) {
  if (records.size() == 1) return records[0];
  EpisodeMeta out;
  const EpisodeMeta& first = records[0];
  out.season = first.season;
  out.episode = first.episode;
  out.overview = first.overview;
  out.still = first.still;
  out.stillThumb = first.stillThumb;
  std::vector<PartTitle> parts;
  for (const auto& r : records) {
    if (auto p = _partOf(r.title)) parts.push_back(*p);
  }
  // The shared base is used only if every record is a part of the same title: "Pilot (Part 1)" and
  // "Pilot (Part 2)" give "Pilot", while "Pilot (Part 1)" and "Other" give "Pilot (Part 1) /
  // Other".
  bool sameBase = parts.size() == records.size() && std::all_of(parts.begin(), parts.end(), [&](const PartTitle& p) {
                    return lowerText(p.base) == lowerText(parts[0].base);
                  });
  if (sameBase) {
    out.title = parts[0].base;
  } else {
    std::vector<std::string> titles;
    for (const auto& r : records) {
      if (r.title) {
        std::string t = trimText(*r.title);
        if (!t.empty()) titles.push_back(t);
      }
    }
    if (!titles.empty()) out.title = joinText(titles, " / ");
  }
  // Missing running times add nothing, so the sum may cover only some of the records; with no
  // positive sum the first record's value stands.
  std::int64_t sum = 0;
  for (const auto& r : records) sum += r.durationSeconds.value_or(0);
  out.durationSeconds = sum >= 1 ? std::optional<std::int64_t>(sum) : first.durationSeconds;
  return out;
}

// Treats file numbers as 1-based places in list rather than as episode numbers, which is what lets
// a split or merged list be used directly. A range reaching outside the list gets an empty slot.
// upTo is exclusive: with upTo 4, a file for 3 is matched and one for 3-4 is not.
EpisodeMetaMatch byPlace(const std::vector<Range>& ranges, const std::vector<EpisodeMeta>& list,
                         std::optional<std::int64_t> upTo = std::nullopt) {
  EpisodeMetaMatch out;
  for (const auto& r : ranges) {
    if (r.from < 1 || r.to > static_cast<std::int64_t>(list.size()) || (upTo && r.to >= *upTo)) {
      out.push_back(std::nullopt);
      continue;
    }
    std::vector<EpisodeMeta> records(list.begin() + (r.from - 1), list.begin() + r.to);
    out.push_back(join(records));
  }
  return out;
}

// Needs a non-empty list. With an even count it takes the upper of the two middle values, so 1, 2,
// 3, 4 gives 3.
template <typename T>
T medianOf(std::vector<T> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Long entries, or none when they cannot be told (fewer than 3 durations).
std::optional<std::vector<bool>> longOnes(const std::vector<EpisodeMeta>& entries) {
  std::vector<std::int64_t> durations;
  for (const auto& e : entries) {
    if (e.durationSeconds && *e.durationSeconds > 0) durations.push_back(*e.durationSeconds);
  }
  if (durations.size() < 3) return std::nullopt;
  double median = static_cast<double>(medianOf(durations));
  std::vector<bool> out;
  // An entry without a running time counts as 0 and so is not long. With a median of 2700 seconds
  // the limit is 4860, which a 5400-second pilot passes.
  for (const auto& e : entries) out.push_back(static_cast<double>(e.durationSeconds.value_or(0)) >= 1.8 * median);
  return out;
}

// Both halves keep the entry's own episode number, so a long pilot followed by episode 2 yields
// numbers 1, 1, 2. The new list must therefore be read by place, not by number.
std::vector<EpisodeMeta> splitLong(const std::vector<EpisodeMeta>& entries, const std::vector<bool>& isLong) {
  std::vector<EpisodeMeta> out;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!isLong[i]) {
      out.push_back(entries[i]);
      continue;
    }
    for (int part = 1; part <= 2; ++part) {
      const EpisodeMeta& e = entries[i];
      EpisodeMeta half;
      half.season = e.season;
      half.episode = e.episode;
      half.overview = e.overview;
      half.still = e.still;
      half.stillThumb = e.stillThumb;
      if (e.durationSeconds) half.durationSeconds = *e.durationSeconds / 2;
      if (e.title) half.title = trf("{0} (Part {1})", {*e.title, std::to_string(part)});
      out.push_back(std::move(half));
    }
  }
  return out;
}

// One unknown size makes the median unusable for the whole season, as do fewer than three files.
std::optional<std::int64_t> medianSize(const std::vector<EpisodeFileView>& files) {
  if (files.size() < 3) return std::nullopt;
  std::vector<std::int64_t> sizes;
  for (const auto& f : files) {
    if (f.sizeBytes <= 0) return std::nullopt;
    sizes.push_back(f.sizeBytes);
  }
  return medianOf(sizes);
}

// Checks that every long entry really occupies two consecutive files. Each half must be backed by
// a part mark in the name or label, else by running time, else by size; one unsupported half
// rejects the whole split.
bool splitShowsInFiles(const std::vector<EpisodeMeta>& entries, const std::vector<bool>& isLong,
                       const std::vector<Range>& ranges, const std::vector<EpisodeFileView>& files) {
  static const Pattern partMark(R"((?:^|[^a-z])(?:part|pt)[\s._-]*\d)", Pattern::kCaseless);
  // Only a file holding exactly episode n counts; one covering a range cannot be half of an entry.
  auto fileAt = [&](std::int64_t n) -> const EpisodeFileView* {
    for (std::size_t i = 0; i < ranges.size(); ++i) {
      if (ranges[i].from == n && ranges[i].to == n) return &files[i];
    }
    return nullptr;
  };
  auto mSize = medianSize(files);
  std::optional<double> mDuration;
  {
    std::vector<std::int64_t> durations;
    for (const auto& e : entries) {
      if (e.durationSeconds && *e.durationSeconds > 0) durations.push_back(*e.durationSeconds);
    }
    if (!durations.empty()) mDuration = static_cast<double>(medianOf(durations));
  }
  // Number of files taken up by the entries so far. With a long first entry its halves are files 1
  // and 2, and the second entry is then file 3.
  std::int64_t used = 0;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!isLong[i]) {
      used += 1;
      continue;
    }
    double half = static_cast<double>(entries[i].durationSeconds.value_or(0)) / 2;
    for (int k = 1; k <= 2; ++k) {
      const EpisodeFileView* f = fileAt(used + k);
      if (!f) return false;
      if (partMark.test(f->name) || partMark.test(f->label)) continue;
      if (f->durationMs) {
        // A known running time settles the matter without looking at size. For a half of 2700
        // seconds, anything from 2025 to 3375 is accepted.
        if (std::fabs(static_cast<double>(*f->durationMs) / 1000 - half) <= half / 4) continue;
        return false;
      }
      if (mSize && mDuration && *mDuration > 0) {
        // Scales the median file size by the half's share of the median running time: a
        // 2700-second half in a season with a 2700-second median should be about one median file,
        // give or take 50 percent.
        double expected = static_cast<double>(*mSize) * half / *mDuration;
        double size = static_cast<double>(f->sizeBytes);
        if (size >= 0.5 * expected && size <= 1.5 * expected) continue;
      }
      return false;
    }
    used += 2;
  }
  return true;
}

// Groups neighbouring entries whose titles share a base, ignoring case, and whose part numbers
// rise by one; any other entry starts its own group. Groups thus stay in episode order and can
// serve as file places.
std::vector<std::vector<EpisodeMeta>> mergeParts(const std::vector<EpisodeMeta>& entries) {
  std::vector<std::vector<EpisodeMeta>> groups;
  for (const auto& e : entries) {
    auto mine = _partOf(e.title);
    if (!groups.empty() && mine) {
      auto last = _partOf(groups.back().back().title);
      if (last && lowerText(last->base) == lowerText(mine->base) && mine->part == last->part + 1) {
        groups.back().push_back(e);
        continue;
      }
    }
    groups.push_back({e});
  }
  return groups;
}

// Every merged group needs a file at least 1.5 times the median size. The result is also false
// when no group has two parts, as there is then nothing to confirm.
bool wholeWhereMerged(const std::vector<std::vector<EpisodeMeta>>& groups, const std::vector<EpisodeFileView>& files) {
  auto mSize = medianSize(files);
  if (!mSize) return false;
  bool confirmed = false;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].size() < 2) continue;
    const EpisodeFileView* file = nullptr;
    for (const auto& f : files) {
      // Reads the number from the file's own name or label, without the fallback to its place, so
      // an unnumbered file cannot confirm a merge.
      auto r = fileEpisodes(f.name, f.label);
      if (r && r->from == static_cast<std::int64_t>(i + 1)) {
        file = &f;
        break;
      }
    }
    if (!file || static_cast<double>(file->sizeBytes) < 1.5 * static_cast<double>(*mSize)) return false;
    confirmed = true;
  }
  return confirmed;
}

}  // namespace

// Accepts one digit at the end, in forms such as "The Pilot, Part 2" or "The Pilot (1)". A title
// that is nothing but the part mark gives none, because there is no base to compare.
std::optional<PartTitle> _partOf(std::optional<std::string> title) {
  static const Pattern p(R"(^(.*?)[\s,:-]*(?:\((?:part\s*)?(\d)\)|part\s*(\d))\s*$)", Pattern::kCaseless);
  if (!title) return std::nullopt;
  auto m = p.find(*title);
  if (!m) return std::nullopt;
  std::string base = trimText(*m->group(1));
  if (base.empty()) return std::nullopt;
  auto digit = m->group(2) ? *m->group(2) : *m->group(3);
  return PartTitle{base, digit[0] - '0'};
}

EpisodeMetaMatch matchEpisodeMeta(const std::vector<EpisodeFileView>& files, const EpisodeMetaMap& meta, int season) {
  auto entries = seasonEntries(meta, season);
  if (entries.empty()) return EpisodeMetaMatch(files.size());
  auto ranges = rangesOf(files);
  std::int64_t t = 0;
  for (const auto& r : ranges) t = std::max(t, r.to);
  std::int64_t e = entries.back().episode;
  // Episodes run 1 to e without gaps. The split and merge layouts depend on this, since they
  // equate an entry's place with its number.
  bool contiguous = entries.front().episode == 1 && e == static_cast<std::int64_t>(entries.size());

  if (contiguous && t > e) {
    auto isLong = longOnes(entries);
    std::int64_t count = isLong ? std::count(isLong->begin(), isLong->end(), true) : 0;
    // The surplus of file numbers must equal the number of long entries: 8 entries with one long
    // pilot fit files numbered up to 9.
    if (isLong && t - e == count && splitShowsInFiles(entries, *isLong, ranges, files)) {
      return byPlace(ranges, splitLong(entries, *isLong));
    }
    // Some long entries are split but it is unknown which, so numbering is reliable only before
    // the first long one. With 10 entries, episodes 4 and 10 long and files up to 11, only files 1
    // to 3 get metadata.
    if (isLong && t - e < count) {
      std::int64_t firstLong = 0;
      for (std::size_t i = 0; i < entries.size(); ++i) {
        if ((*isLong)[i]) {
          firstLong = entries[i].episode;
          break;
        }
      }
      return byPlace(ranges, entries, firstLong);
    }
  }

  bool allSingle = std::all_of(ranges.begin(), ranges.end(), [](const Range& r) { return r.from == r.to; });
  // Fewer files than entries, one number per file and the highest number equal to the file count:
  // the season may have parts merged into one file.
  if (contiguous && t < e && allSingle && t == static_cast<std::int64_t>(files.size())) {
    auto groups = mergeParts(entries);
    if (static_cast<std::int64_t>(groups.size()) == t && wholeWhereMerged(groups, files)) {
      std::vector<EpisodeMeta> joined;
      for (const auto& g : groups) joined.push_back(join(g));
      return byPlace(ranges, joined);
    }
  }

  std::map<std::int64_t, EpisodeMeta> byNumber;
  for (const auto& entry : entries) byNumber[entry.episode] = entry;
  EpisodeMetaMatch numbered;
  bool any = false;
  for (const auto& r : ranges) {
    if (r.from < 1) {
      numbered.push_back(std::nullopt);
      continue;
    }
    std::vector<EpisodeMeta> records;
    for (std::int64_t n = r.from; n <= r.to; ++n) {
      auto it = byNumber.find(n);
      if (it == byNumber.end()) {
        // A range with any unknown episode gets nothing at all, rather than a record describing
        // only part of the file.
        records.clear();
        break;
      }
      records.push_back(it->second);
    }
    if (records.empty()) {
      numbered.push_back(std::nullopt);
    } else {
      numbered.push_back(join(records));
      any = true;
    }
  }
  if (any) return numbered;

  // Reached when no file's number is known to the season. Files numbered 11 and 12 with entries 1
  // and 2 then take them by place; a file numbered below 1 stays empty.
  EpisodeMetaMatch byPosition;
  for (std::size_t i = 0; i < files.size(); ++i) {
    auto it = byNumber.find(static_cast<std::int64_t>(i + 1));
    if (it != byNumber.end() && ranges[i].from >= 1) {
      byPosition.push_back(it->second);
    } else {
      byPosition.push_back(std::nullopt);
    }
  }
  return byPosition;
}

namespace {
struct Memo {
  const void* files = nullptr;
  const EpisodeMetaMap* meta = nullptr;
  int season = 0;
  EpisodeMetaMatch result;
};
// A single slot for all callers, so switching between seasons or lists matches again each time.
Memo& memo() {
  static Memo m;
  return m;
}
}  // namespace

std::optional<EpisodeMeta> matchedEpisodeMeta(const void* filesIdentity, const std::vector<EpisodeFileView>& files,
                                              std::int64_t position, const EpisodeMetaMap& meta, int season) {
  Memo& m = memo();
  // filesIdentity is only compared, never read through. It is the address of the caller's own
  // list, because the views passed beside it may be rebuilt on every call.
  if (!(m.files == filesIdentity && m.meta == &meta && m.season == season && m.result.size() == files.size())) {
    m = Memo{filesIdentity, &meta, season, matchEpisodeMeta(files, meta, season)};
  }
  if (position < 0 || position >= static_cast<std::int64_t>(m.result.size())) return std::nullopt;
  return m.result[static_cast<std::size_t>(position)];
}

std::vector<EpisodeGuideRow> withComingSoon(const std::vector<EpisodeFileView>& files, const EpisodeMetaMap& meta,
                                            std::optional<int> season) {
  std::vector<EpisodeGuideRow> plain;
  for (std::size_t i = 0; i < files.size(); ++i) plain.push_back({i, std::nullopt});
  if (!season) return plain;
  auto ranges = rangesOf(files);
  // Episodes inside a file's range count as present, so a file for 1-2 hides an announced episode
  // 2.
  std::set<std::int64_t> covered;
  for (const auto& r : ranges) {
    for (std::int64_t n = r.from; n <= r.to; ++n) covered.insert(n);
  }
  std::vector<EpisodeMeta> announced;
  for (const auto& e : seasonEntries(meta, *season)) {
    if (e.comingSoon && !covered.contains(e.episode)) announced.push_back(e);
  }
  if (announced.empty()) return plain;
  std::vector<EpisodeGuideRow> out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    // An announced episode goes before the first file that starts after it. Files 1, 2, 4 with 3
    // and 5 announced give 1, 2, 3, 4, 5, the last one appended after the loop.
    while (next < announced.size() && announced[next].episode < ranges[i].from) {
      out.push_back({std::nullopt, announced[next++]});
    }
    out.push_back({i, std::nullopt});
  }
  while (next < announced.size()) out.push_back({std::nullopt, announced[next++]});
  return out;
}

bool seasonComingSoon(const EpisodeMetaMap& meta, int season) {
  auto entries = seasonEntries(meta, season);
  // The empty check is needed because all_of is true for an empty list, which would report an
  // unknown season as coming soon.
  return !entries.empty() && std::all_of(entries.begin(), entries.end(), [](const auto& e) { return e.comingSoon; });
}

}  // namespace bl
