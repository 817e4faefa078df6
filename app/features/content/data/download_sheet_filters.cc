/*
 * Narrows a list of files by audio, quality, one quick filter and a search text, and counts the
 * chips that offer those choices. Answers are computed afresh from the stored files and choices,
 * so no cached list can go stale after a toggle. Chip counts heed only some filters: audio counts
 * heed the quick filter, quality counts heed audio and quick filter, quick filter counts heed
 * audio. setFiles replaces the files and the quality but leaves audio, quick filter, search and
 * sort as they were.
 */
#include "features/content/data/download_sheet_filters.h"

#include <algorithm>
#include <utility>

#include "core/i18n/tr.h"
#include "core/utils/pattern.h"

namespace bl {

namespace {

// Labels with their counts, in the order first met.
class Tally {
 public:
  void add(const std::string& label) {
    // The linear search keeps labels in the order first met, which the stable sorts below rely on
    // to settle ties.
    for (auto& o : _options) {
      if (o.label == label) {
        ++o.count;
        return;
      }
    }
    _options.push_back({.label = label, .count = 1});
  }
  std::vector<ChipOption>& options() { return _options; }

 private:
  std::vector<ChipOption> _options;
};

}  // namespace

const std::vector<SortOption>& sortOptions() {
  static const std::vector<SortOption> options = {{"position", "Sort"}, {"size", "Size"}, {"name", "Name"}};
  return options;
}

std::string sortLabel(std::string_view key) {
  for (const auto& o : sortOptions()) {
    if (key == o.key) return tr(o.label);
  }
  return tr("Sort");
}

std::int64_t qualityHeight(std::string_view label) {
  // Without this line "4K" would keep only its digit 4 and sort below 480p.
  if (asciiLower(trimView(label)) == "4k") return 2160;
  static const Pattern digitsOnly("[^0-9]");
  // All digits are joined and parsed, so "1080p" gives 1080; a label without digits, or with a
  // number too large to parse, gives 0.
  return parseIntText(digitsOnly.replaceAll(label, "")).value_or(0);
}

std::optional<std::string> defaultQuality(const std::vector<DownloadFile>& files) {
  Tally tally;
  for (const auto& f : files) {
    if (!f.resolutionLabel.empty()) tally.add(f.resolutionLabel);
  }
  const auto& options = tally.options();
  if (options.empty()) return std::nullopt;
  if (std::any_of(options.begin(), options.end(), [](const ChipOption& o) { return o.label == "720p"; })) {
    return "720p";
  }
  // The comparison puts the higher count first, so the minimum is the most common label. With
  // 1080p and 2160p at two files each, the counts tie and the lower height, 1080p, wins.
  auto best = std::min_element(options.begin(), options.end(), [](const ChipOption& a, const ChipOption& b) {
    if (a.count != b.count) return a.count > b.count;
    return qualityHeight(a.label) < qualityHeight(b.label);
  });
  return best->label;
}

std::vector<std::string> languagesOf(const DownloadFile& file) {
  // The list wins over the single language. A file with neither passes the audio filter only while
  // no language is chosen.
  if (!file.languages.empty()) return file.languages;
  if (file.language) return {*file.language};
  return {};
}

std::string nothingHere(bool telegramWay) {
  return telegramWay ? tr("Nothing for this title is on Telegram yet. Choose In the app instead.")
                     : tr("Nothing to download for this title yet");
}

void DownloadSheetFilters::setFiles(std::vector<DownloadFile> files) {
  _files = std::move(files);
  _quality = defaultQuality(_files);
}

bool DownloadSheetFilters::_audioMatch(const DownloadFile& f) const {
  // Chosen languages widen the result: a file needs just one of them.
  if (_audio.empty()) return true;
  auto langs = languagesOf(f);
  return std::any_of(langs.begin(), langs.end(), [&](const std::string& l) { return _audio.contains(l); });
}

bool DownloadSheetFilters::_quickMatch(const DownloadFile& f) const {
  return !_quickFilter || std::find(f.labels.begin(), f.labels.end(), *_quickFilter) != f.labels.end();
}

bool DownloadSheetFilters::_qualityMatch(const DownloadFile& f) const {
  // The comparison is exact, so a file without a resolution label is hidden as soon as a quality
  // is chosen.
  return !_quality || f.resolutionLabel == *_quality;
}

std::vector<ChipOption> DownloadSheetFilters::audioOptions() const {
  Tally tally;
  for (const auto& f : _files) {
    // The audio choice is left out on purpose of these counts: with Hindi chosen, English stays on
    // offer with its full count. A file in two languages counts under both, so the counts can add
    // up to more than the files.
    if (!_quickMatch(f)) continue;
    for (const auto& l : languagesOf(f)) tally.add(l);
  }
  auto options = std::move(tally.options());
  std::stable_sort(options.begin(), options.end(), [](const ChipOption& a, const ChipOption& b) {
    const bool ea = asciiLower(a.label) == "english";
    const bool eb = asciiLower(b.label) == "english";
    if (ea != eb) return ea;
    return a.count > b.count;
  });
  return options;
}

std::vector<ChipOption> DownloadSheetFilters::qualityOptions() const {
  Tally tally;
  for (const auto& f : _files) {
    // The chosen quality is not applied here, or the other qualities would vanish and could not be
    // switched to.
    if (_audioMatch(f) && _quickMatch(f) && !f.resolutionLabel.empty()) tally.add(f.resolutionLabel);
  }
  auto options = std::move(tally.options());
  std::stable_sort(options.begin(), options.end(), [](const ChipOption& a, const ChipOption& b) {
    return qualityHeight(a.label) < qualityHeight(b.label);
  });
  return options;
}

std::vector<ChipOption> DownloadSheetFilters::quickFilterOptions() const {
  std::vector<ChipOption> options;
  for (const std::string& label : {tr("BluRay"), std::string("For TV"), std::string("x264"), std::string("x265"),
                                   std::string("HDR"), std::string("Subtitle")}) {
    int count = 0;
    for (const auto& f : _files) {
      if (_audioMatch(f) && std::find(f.labels.begin(), f.labels.end(), label) != f.labels.end()) ++count;
    }
    // "Subtitle" stays as a chip that cannot be tapped when its count is 0; the others are
    // dropped.
    if (count > 0 || label == "Subtitle") options.push_back({.label = label, .count = count, .tappable = count > 0});
  }
  return options;
}

std::vector<DownloadFile> DownloadSheetFilters::filtered() const {
  const std::string needle = lowerText(trimView(_search));
  std::vector<DownloadFile> out;
  for (const auto& f : _files) {
    if (!_audioMatch(f) || !_quickMatch(f) || !_qualityMatch(f)) continue;
    if (!needle.empty() && !contains(lowerText(f.fileName), needle)) continue;
    out.push_back(f);
  }
  // Any other key, "position" included, leaves the listing's order. Both sorts are stable, so
  // equal sizes or names keep it too.
  if (_sortKey == "size") {
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.sizeBytes > b.sizeBytes; });
  } else if (_sortKey == "name") {
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.fileName < b.fileName; });
  }
  return out;
}

std::optional<std::int64_t> DownloadSheetFilters::bestId(std::optional<std::int64_t> runtimeMinutes) const {
  auto shown = filtered();
  if (shown.empty()) return std::nullopt;
  // Ranks only the files now shown, so the best mark can move with each filter. The empty check
  // above has to come before front().
  return rankedForDownload(shown, runtimeMinutes).front().id;
}

std::optional<std::string> DownloadSheetFilters::emptyText(bool telegramWay) const {
  if (_files.empty()) return nothingHere(telegramWay);
  if (filtered().empty()) return tr("No files match your filters");
  return std::nullopt;
}

void DownloadSheetFilters::toggleAudio(const std::string& language) {
  // erase answers 0 when the language was not chosen, and only then is it inserted.
  if (!_audio.erase(language)) _audio.insert(language);
}

std::optional<std::string> DownloadSheetFilters::toggleQuality(const std::string& label) {
  _quality = _quality == label ? std::nullopt : std::optional<std::string>(label);
  return _quality;
}

void DownloadSheetFilters::toggleQuickFilter(const ChipOption& chip) {
  if (!chip.tappable) return;
  _quickFilter = _quickFilter == chip.label ? std::nullopt : std::optional<std::string>(chip.label);
}

}  // namespace bl
