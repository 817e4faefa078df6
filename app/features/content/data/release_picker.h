#pragma once
// The in-app release picker's choices: which steps a title needs (a film's
// quality, audio and file; a series' season, copy and episodes), what each
// step offers, and what it picks by default. Plain state: the sheet loads the
// data, hands it in and rebuilds from it.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "features/content/data/download_file.h"

namespace bl {

enum class ReleaseStep { season, copy, episodes, quality, audio, file };

// The season rows that fell into one season.
struct SeasonGroup {
  std::optional<std::int64_t> number;
  std::string label;
  std::vector<DownloadSeason> seasons;
};

// One release folder of the chosen season.
struct ReleaseCopy {
  DownloadSeason season;
  std::string label;
  std::optional<DownloadNode> node;
  // Same season row and same folder; the label takes no part.
  bool operator==(const ReleaseCopy& o) const;
};

// "channel:message:id"
std::string releaseFileKey(const DownloadFile& file);
bool hasPost(const DownloadFile& file);
// A folder or season label without its season mark, brackets and separators.
std::string copyLabelOf(std::string_view label);
// Numbered seasons by number ("Season 2"), then the others in order met; rows without a folder are left out.
std::vector<SeasonGroup> seasonGroupsOf(const std::vector<DownloadSeason>& rows);
// A file's audio languages as the picker counts them ("Not stated" for none or undetermined).
std::vector<std::string> pickerLanguagesOf(const DownloadFile& file);
// "0 B", "1.5 KB", "150 MB": one decimal below 100.
std::string pickerSizeText(std::int64_t bytes);

class ReleasePicker {
 public:
  explicit ReleasePicker(std::optional<std::int64_t> runtimeMinutes = std::nullopt) : _runtime(runtimeMinutes) {}

  // ---- a film
  // Keeps the files with a Telegram post and opens on the default quality and the best copy.
  void setFiles(std::vector<DownloadFile> files);
  const std::vector<DownloadFile>& files() const { return _files; }
  // Highest first.
  std::vector<std::string> qualities() const;
  std::vector<DownloadFile> atQuality(const std::string& quality) const;
  // Most files first.
  std::vector<std::string> audiosAt(const std::optional<std::string>& quality) const;
  // The files of the chosen quality (and audio, when there is a choice), best first.
  std::vector<DownloadFile> copies() const;
  void chooseQuality(std::string quality);
  void chooseAudio(std::string audio);
  void chooseFile(DownloadFile file) { _file = std::move(file); }
  const std::optional<std::string>& quality() const { return _quality; }
  const std::optional<std::string>& audio() const { return _audio; }
  const std::optional<DownloadFile>& file() const { return _file; }

  // ---- a series
  void setSeasons(const std::vector<DownloadSeason>& rows);
  const std::vector<SeasonGroup>& groups() const { return _groups; }
  const std::optional<SeasonGroup>& group() const { return _group; }
  // Chooses the season; answers the folders whose copies must still be read.
  std::vector<DownloadNode> pickGroup(std::optional<SeasonGroup> group);
  void setChildren(const std::string& buttonId, std::vector<DownloadNode> children);
  // The copies of the chosen season have been read: the default copy again.
  void copiesLoaded();
  bool copiesLoading() const { return _copiesLoading; }
  void setCopiesLoading(bool on) { _copiesLoading = on; }
  std::vector<ReleaseCopy> copyOptions() const;
  void chooseCopy(ReleaseCopy copy) { _copy = std::move(copy); }
  const std::optional<ReleaseCopy>& copy() const { return _copy; }

  // The shown folder's files (in episode order) and the keys of those on the device or
  // downloading, which start unticked.
  void setEpisodes(std::vector<DownloadFile> files, std::set<std::string> ownedKeys,
                   std::set<std::string> downloadingKeys);
  void clearFolder() { _episodes.clear(); }
  const std::vector<DownloadFile>& episodes() const { return _episodes; }
  bool owned(const DownloadFile& f) const { return _owned.contains(releaseFileKey(f)); }
  bool downloading(const DownloadFile& f) const { return _downloading.contains(releaseFileKey(f)); }
  bool picked(const DownloadFile& f) const { return _picked.contains(releaseFileKey(f)); }
  std::size_t pickedCount() const { return _picked.size(); }
  void toggle(const DownloadFile& file);
  // The ticks the "Select all" button gives; every file with a post when all are taken.
  std::set<std::string> selectableKeys() const;
  bool allSelected() const;
  void selectAll() { _picked = selectableKeys(); }
  void selectNone() { _picked.clear(); }
  std::vector<DownloadFile> chosenEpisodes() const;
  // The season label episodes are read with.
  std::optional<std::string> seasonLabel() const;

  // ---- the steps
  void setSeries(bool series) { _series = series; }
  bool series() const { return _series; }
  std::vector<ReleaseStep> steps() const;
  ReleaseStep step() const { return _step; }
  void setStep(ReleaseStep s) { _step = s; }
  // Moves to the first step when the current one is gone; true when that is the episodes step.
  bool settleStep();
  bool empty() const { return _series ? _groups.empty() : _files.empty(); }

 private:
  void _pickAudio();
  std::optional<ReleaseCopy> _defaultCopy() const;

  std::optional<std::int64_t> _runtime;
  bool _series = false;
  std::vector<DownloadFile> _files;
  std::optional<std::string> _quality, _audio;
  std::optional<DownloadFile> _file;
  std::vector<SeasonGroup> _groups;
  std::optional<SeasonGroup> _group;
  std::optional<ReleaseCopy> _copy;
  std::map<std::string, std::vector<DownloadNode>> _children;
  bool _copiesLoading = false;
  std::vector<DownloadFile> _episodes;
  std::set<std::string> _owned, _downloading, _picked;
  ReleaseStep _step = ReleaseStep::quality;
};

}  // namespace bl
