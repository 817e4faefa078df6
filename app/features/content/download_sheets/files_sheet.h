#pragma once
// The Telegram files sheet: a film's release files with their filter chips,
// search and sort and the best row marked, or a series' seasons; each file or
// season opens its Telegram link.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/subscription.h"
#include "features/content/data/download_sheet_listing.h"
#include "features/content/download_sheets/folder_browse.h"
#include "features/download/subtitle_download_api.h"
#include "features/player/data/catalogue_subtitles.h"
#include "ui/editing/text_editing.h"
#include "ui/key.h"
#include "ui/view.h"

namespace bl {

struct FilesSheetArgs {
  std::int64_t contentId = 0;
  bool isSeries = false;
  std::optional<std::int64_t> runtimeMinutes;
};

class FilesSheet : public ui::StatefulView {
 public:
  explicit FilesSheet(FilesSheetArgs args) : StatefulView(ui::Key("files-sheet")), args(args) {}
  const FilesSheetArgs args;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class FilesSheetState : public ui::State<FilesSheet> {
 public:
  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  const DownloadSheetListing& listing() const { return *_listing; }
  const FolderBrowse& browse() const { return *_browse; }

 private:
  base::Task<> _load();
  static base::Task<> primeTelegramLink();
  base::Task<> _openSort();
  base::Task<> _loadSeriesSubs();
  base::Task<> _loadMoreSubs();
  base::Task<> _loadBrowsedSubs();
  ui::Ref _nodeList();
  ui::Ref _browsedSubtitles(ui::Context& cx);
  ui::Refs _filmList(ui::Context& cx);
  ui::Refs _seasonList(ui::Context& cx);
  ui::Ref _chips(ui::Context& cx);
  ui::Ref _searchRow(ui::Context& cx);
  ui::Ref _subtitles(ui::Context& cx);

  std::unique_ptr<DownloadSheetListing> _listing;
  std::unique_ptr<FolderBrowse> _browse;
  ui::TextEditingController _search;
  base::Subscriptions _subs;
  ui::GlobalKey _sortAnchor;
  bool _sortOpen = false;
  std::optional<std::vector<CatalogueSubTrack>> _movieSubs;  // a film's library tracks, once read
  std::optional<SubtitleListing> _seriesSubs;
  std::vector<CatalogSubtitle> _moreSubs;  // a film's further subtitles
  // The open folder's episodes' tracks by episode label, for the folder of that generation.
  std::map<std::string, std::vector<CatalogueSubTrack>> _browsedSubs;
  std::optional<int> _browsedSubsGeneration;
  base::AliveFlag _alive;
};

}  // namespace bl
