#pragma once
// The in-app release picker: one choice at a time (a film's quality, audio and
// file; a series' season, copy and episodes) down to the file or the ticked
// episodes that the download engine starts, or a film file's address copied
// for an outside download manager.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "features/content/data/release_picker.h"
#include "features/download/data/download_api.h"
#include "features/player/data/episode_meta.h"
#include "ui/key.h"
#include "ui/view.h"

namespace bl {

struct ReleaseFilesArgs {
  std::int64_t contentId = 0;
  std::string title;
  bool isSeries = false;
  std::optional<std::string> posterUrl;
  std::optional<std::int64_t> runtimeMinutes;
};

class ReleaseFilesSheet : public ui::StatefulView {
 public:
  explicit ReleaseFilesSheet(ReleaseFilesArgs args)
      : StatefulView(ui::Key("release-files-sheet")), args(std::move(args)) {}
  const ReleaseFilesArgs args;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class ReleaseFilesSheetState : public ui::State<ReleaseFilesSheet> {
 public:
  void initState() override;
  ui::Ref build(ui::Context& cx) override;

  const ReleasePicker& picker() const { return _picker; }
  bool loading() const { return _loading; }
  bool failed() const { return _failed; }
  bool busy() const { return _busy; }
  bool folderLoading() const { return _nodeLoading; }
  const std::vector<DownloadNode>& path() const { return _path; }

 private:
  base::Task<> _load();
  void _setSeasons(const std::vector<DownloadSeason>& rows);
  void _pickGroup(std::optional<SeasonGroup> group);
  base::Task<> _loadCopies(std::vector<DownloadNode> nodes, int ticket);
  void _openCopy();
  base::Task<> _openNode(DownloadNode node, bool push);
  // The shown episodes' titles from the episode guide, asked once per season.
  base::Task<> _loadEpisodeTitles();
  std::string _episodeRowLabel(const DownloadFile& f) const;
  base::Task<std::vector<DownloadFile>> _folderFiles(PremiumFiles first, const std::string& buttonId);
  void _next();
  void _advance();
  void _back();
  void _finish();
  base::Task<> _startFile();
  base::Task<> _startEpisodes();
  base::Task<> _copyLink();
  void _closeSheet();
  void _settleStart(ui::Context& root, bool declined, const std::optional<std::string>& refusal);

  ui::Ref _body(ui::Context& cx, const std::vector<ReleaseStep>& steps, std::size_t at);
  ui::Refs _stepRows(ui::Context& cx);
  ui::Refs _episodeRows(ui::Context& cx);
  ui::Ref _footer(ui::Context& cx, const std::vector<ReleaseStep>& steps, std::size_t at);
  ui::Ref _stepBar(ui::Context& cx, std::size_t count, std::size_t at);

  ReleasePicker _picker;
  bool _loading = true, _failed = false;
  ui::GlobalKey _messengerKey;
  std::vector<DownloadNode> _path, _nodes;
  bool _nodeLoading = false, _nodeFailed = false;
  EpisodeMetaMap _episodeMeta;
  std::set<std::int64_t> _metaSeasons;
  int _generation = 0;
  int _copiesTicket = 0;
  bool _nextWhenLoaded = false;
  bool _busy = false;
  base::AliveFlag _alive;
};

}  // namespace bl
