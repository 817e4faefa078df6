#pragma once
// The filters of a film's file list in the Telegram files sheet: audio
// languages, qualities, quick filters, search and sort, the chips they offer
// and the best row. Plain state: the sheet rebuilds from it after each change.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "features/content/data/download_file.h"

namespace bl {

struct ChipOption {
  std::string label;
  int count = 0;
  bool tappable = true;  // a quick filter that no file carries cannot be chosen
};

struct SortOption {
  const char* key;
  const char* label;
};
// "position" (the service's order), "size", "name".
const std::vector<SortOption>& sortOptions();
// "Sort" for a key that no option has.
std::string sortLabel(std::string_view key);

// 720p when the listing has it, else the most common label (the lower on a tie).
std::optional<std::string> defaultQuality(const std::vector<DownloadFile>& files);
// "4K" is 2160; otherwise the label's digits, 0 without any.
std::int64_t qualityHeight(std::string_view label);
std::vector<std::string> languagesOf(const DownloadFile& file);
// What an empty sheet says, by delivery way.
std::string nothingHere(bool telegramWay);

class DownloadSheetFilters {
 public:
  // A new film listing: the chosen quality becomes its default.
  void setFiles(std::vector<DownloadFile> files);
  const std::vector<DownloadFile>& files() const { return _files; }

  std::vector<ChipOption> audioOptions() const;
  std::vector<ChipOption> qualityOptions() const;
  std::vector<ChipOption> quickFilterOptions() const;
  // The files that pass every filter, in the chosen order.
  std::vector<DownloadFile> filtered() const;
  // The id of the first of the filtered files by download rank.
  std::optional<std::int64_t> bestId(std::optional<std::int64_t> runtimeMinutes) const;
  // Shown instead of rows when none passes; nullopt when some do.
  std::optional<std::string> emptyText(bool telegramWay) const;

  void toggleAudio(const std::string& language);
  // Answers the quality to remember (nullopt: all qualities).
  std::optional<std::string> toggleQuality(const std::string& label);
  // A chip that cannot be tapped changes nothing.
  void toggleQuickFilter(const ChipOption& chip);
  void setSortKey(std::string key) { _sortKey = std::move(key); }
  void setSearch(std::string text) { _search = std::move(text); }

  const std::set<std::string>& chosenAudio() const { return _audio; }
  const std::optional<std::string>& chosenQuality() const { return _quality; }
  const std::optional<std::string>& chosenQuickFilter() const { return _quickFilter; }
  const std::string& sortKey() const { return _sortKey; }

 private:
  bool _audioMatch(const DownloadFile& f) const;
  bool _quickMatch(const DownloadFile& f) const;
  bool _qualityMatch(const DownloadFile& f) const;

  std::vector<DownloadFile> _files;
  std::set<std::string> _audio;
  std::optional<std::string> _quickFilter;
  std::string _sortKey = "position";
  std::optional<std::string> _quality;
  std::string _search;
};

}  // namespace bl
