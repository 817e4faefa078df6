/*
 * Turns tasks and their stored records into the groups and rows of a list, keyed throughout by
 * task id. Side values for posters and sizes are merged into the records first, groupDownloads
 * then gathers tasks that share a content id, and flattenDownloadGroups lays the groups out as
 * rows. Episode labels such as S01E02 drive both the order inside a group and the run built by
 * localEpisodeRun, which expects groups made from the same records. The functions keep no state
 * between calls apart from their compiled patterns.
 */
#include "features/download/screen/downloads_model.h"

#include <algorithm>

#include "core/i18n/tr.h"
#include "core/utils/pattern.h"

namespace bl {

namespace {

const DownloadMeta* recordOf(const DownloadRecords& records, const std::string& id) {
  auto it = records.find(id);
  return it == records.end() ? nullptr : &it->second;
}

// Collects one group's tasks and running totals through add, then is used up by build, which moves
// the tasks out. At least one add must come first, because build reads tasks.front() when no
// record gave a title.
struct GroupBuilder {
  std::optional<std::int64_t> contentId;
  std::vector<TransferTask> tasks;
  // Season and episode by task id, filled for labelled tasks only; build reads it when allOrdered
  // still holds, so its lookups then find an entry for each task.
  std::map<std::string, std::pair<int, int>> order;
  std::optional<std::string> title, poster;
  bool isSeries = false;
  std::int64_t bytes = 0;
  int unfinished = 0;
  bool allOrdered = true;

  void add(const TransferTask& task, const DownloadMeta* record) {
    tasks.push_back(task);
    if (record) {
      // The first title met wins, in the order tasks are added and not in display order. The
      // poster follows the same rule.
      if (!title && record->title) title = record->title;
      if (!poster && record->posterUrl) poster = record->posterUrl;
      isSeries = isSeries || record->isSeries;
      bytes += record->sizeBytes.value_or(0);
    }
    if (task.status != TransferStatus::complete) ++unfinished;
    // A single task with no record, or with a label that is not exact, switches the whole group to
    // sorting by creation time, since labelled and unlabelled tasks have no common order.
    if (auto o = episodeOrder(record ? record->episodeLabel : std::nullopt))
      order[task.id] = *o;
    else
      allOrdered = false;
  }

  DownloadGroup build() && {
    if (allOrdered)
      std::stable_sort(tasks.begin(), tasks.end(),
                       [&](const TransferTask& a, const TransferTask& b) { return order[a.id] < order[b.id]; });
    else
      std::stable_sort(tasks.begin(), tasks.end(),
                       [](const TransferTask& a, const TransferTask& b) { return a.createdAt < b.createdAt; });
    // Runs after the sort, so a group without a recorded title is named after the first task in
    // display order.
    std::string name =
        title ? *title : prettyDownloadTitle(tasks.front().fileName ? *tasks.front().fileName : tr("Download"));
    return DownloadGroup{.contentId = contentId,
                         .title = std::move(name),
                         .isSeries = isSeries,
                         .poster = poster,
                         .tasks = std::move(tasks),
                         .bytes = bytes,
                         .unfinished = unfinished};
  }
};

// The text before a match, with trailing separators and opening brackets cut.
std::string tailTrimmed(std::string_view before) {
  // For "Alien - " the match is " - ", leaving "Alien"; for "Film (" it is " (", leaving "Film".
  static const Pattern tail(R"([\s\-–—:(\[]+$)");
  return trimText(tail.replaceFirst(before, ""));
}

// The first match that does not start at the very beginning.
std::optional<PatternMatch> firstLater(const Pattern& p, std::string_view text) {
  for (auto& m : p.findAll(text))
    if (m.start > 0) return m;
  return std::nullopt;
}

}  // namespace

std::optional<std::pair<int, int>> episodeOrder(const std::optional<std::string>& label) {
  // Anchored at both ends, so "S02E02x" is refused rather than read as episode 2. The digit limits
  // keep the numbers small enough for an int.
  static const Pattern exact(R"(^S(\d{1,2})E(\d{1,3})$)");
  if (!label) return std::nullopt;
  auto m = exact.find(*label);
  if (!m) return std::nullopt;
  return std::pair<int, int>(static_cast<int>(*parseIntText(*m->group(1))),
                             static_cast<int>(*parseIntText(*m->group(2))));
}

std::vector<DownloadGroup> groupDownloads(const std::vector<TransferTask>& tasks, const DownloadRecords& records) {
  std::vector<GroupBuilder> builders;
  // Holds indexes and not pointers, because builders may reallocate as it grows.
  std::map<std::int64_t, std::size_t> byContent;
  for (const TransferTask& task : tasks) {
    const DownloadMeta* record = recordOf(records, task.id);
    std::optional<std::int64_t> contentId = record ? record->contentId : std::nullopt;
    if (contentId) {
      if (auto it = byContent.find(*contentId); it != byContent.end()) {
        builders[it->second].add(task, record);
        continue;
      }
      byContent[*contentId] = builders.size();
    }
    // Reached by the first task of a content id and by each task without one, so two tasks lacking
    // a content id are not joined even if their names match.
    builders.push_back(GroupBuilder{.contentId = contentId});
    builders.back().add(task, record);
  }
  std::vector<DownloadGroup> out;
  out.reserve(builders.size());
  for (GroupBuilder& b : builders) out.push_back(std::move(b).build());
  return out;
}

std::vector<DownloadRowSpec> flattenDownloadGroups(const std::vector<DownloadGroup>& groups,
                                                   const std::function<bool(const DownloadGroup&)>& isExpanded) {
  std::vector<DownloadRowSpec> rows;
  for (const DownloadGroup& g : groups) {
    // A lone task becomes one flat row and isExpanded is not asked. An expanded group of three
    // gives four rows, the header and its children.
    if (g.tasks.size() == 1) {
      rows.emplace_back(DownloadFlatSpec{g, g.tasks.front()});
      continue;
    }
    rows.emplace_back(DownloadHeaderSpec{g});
    if (isExpanded(g))
      for (const TransferTask& t : g.tasks) rows.emplace_back(DownloadChildSpec{t});
  }
  return rows;
}

DownloadRecords mergedDownloadMeta(const std::vector<TransferTask>& tasks, const DownloadRecords& records,
                                   const std::map<std::string, std::string>& posters,
                                   const std::map<std::string, std::int64_t>& sizes) {
  DownloadRecords out;
  // Walks the tasks, not the records, so a record whose task is not in the list is dropped.
  for (const TransferTask& task : tasks) {
    const DownloadMeta* record = recordOf(records, task.id);
    auto p = posters.find(task.id);
    auto s = sizes.find(task.id);
    std::optional<std::string> poster = p == posters.end() ? std::nullopt : std::optional(p->second);
    std::optional<std::int64_t> size = s == sizes.end() ? std::nullopt : std::optional(s->second);
    if (!record) {
      if (poster || size) out[task.id] = DownloadMeta{.posterUrl = poster, .sizeBytes = size};
      continue;
    }
    DownloadMeta merged = *record;
    // The record's own value has priority; a side value only fills a gap.
    if (!merged.posterUrl) merged.posterUrl = poster;
    if (!merged.sizeBytes) merged.sizeBytes = size;
    out[task.id] = std::move(merged);
  }
  return out;
}

std::string prettyDownloadTitle(const std::string& fileName) {
  static const Pattern extension(R"(\.[A-Za-z0-9]{2,4}$)");
  static const Pattern dots(R"([._]+)");
  static const Pattern blanks(R"(\s+)");
  static const Pattern year(R"(\b(?:19|20)\d{2}\b)");
  static const Pattern noise(
      R"(\b(?:\d{3,4}p|4K|WEB[- ]?DL|WEBRip|BluRay|BRRip|HDRip|DVDRip|HDTV|x26[45]|H\.?26[45]|HEVC|AVC|AAC\d*|DDP?\d?|REMUX|PROPER|REPACK|S\d{1,2}E\d{1,3}|S\d{1,2})\b)",
      Pattern::kCaseless);
  // Extension first, while its dot is still there; then dots and underscores become blanks, and
  // runs of blanks shrink to one. "Dune_Part_Two_2160p_WEB-DL.mp4" becomes "Dune Part Two 2160p
  // WEB-DL".
  std::string text = trimText(blanks.replaceAll(dots.replaceAll(extension.replaceFirst(fileName, ""), " "), " "));
  if (text.empty()) return fileName;
  // The year is tried before the noise words because it is kept in the title, while noise is cut
  // together with what follows it. A match at position 0 is passed over, as nothing would be left
  // before it.
  if (auto y = firstLater(year, text)) {
    std::string before = tailTrimmed(std::string_view(text).substr(0, y->start));
    if (!before.empty()) return before + " (" + std::string(y->text()) + ")";
  }
  if (auto n = firstLater(noise, text)) {
    std::string before = tailTrimmed(std::string_view(text).substr(0, n->start));
    if (!before.empty()) return before;
  }
  return text;
}

// Gives nothing when the task is in no group, the group is not a series, or the task itself is
// unfinished, unnamed or without an exact label.
std::optional<LocalEpisodeRun> localEpisodeRun(const TransferTask& task, const std::vector<DownloadGroup>& groups,
                                               const DownloadRecords& records) {
  auto holds = [&](const DownloadGroup& g) {
    return std::any_of(g.tasks.begin(), g.tasks.end(), [&](const TransferTask& t) { return t.id == task.id; });
  };
  auto group = std::find_if(groups.begin(), groups.end(), holds);
  if (group == groups.end() || !group->isSeries) return std::nullopt;
  struct Found {
    std::pair<int, int> order;
    std::string id;
    LocalEpisode episode;
  };
  std::vector<Found> found;
  for (const TransferTask& t : group->tasks) {
    if (t.status != TransferStatus::complete || !t.fileName) continue;
    const DownloadMeta* record = recordOf(records, t.id);
    auto order = episodeOrder(record ? record->episodeLabel : std::nullopt);
    if (!order) continue;
    // A parsed order implies both a record and a label, which is why they are dereferenced here
    // without another test.
    found.push_back({*order, t.id, LocalEpisode{*record->episodeLabel, t.folder + "/" + *t.fileName, *t.fileName}});
  }
  // The group may be in time order if one label was missing, so the episodes are sorted again by
  // number.
  std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.order < b.order; });
  auto at = std::find_if(found.begin(), found.end(), [&](const Found& f) { return f.id == task.id; });
  if (at == found.end()) return std::nullopt;
  std::vector<LocalEpisode> episodes;
  for (Found& f : found) episodes.push_back(std::move(f.episode));
  return LocalEpisodeRun(std::move(episodes), static_cast<std::size_t>(at - found.begin()));
}

}  // namespace bl
