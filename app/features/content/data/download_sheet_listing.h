#pragma once
// What the Telegram files sheet lists for a title: a film's files or a series'
// seasons. Each kind, when it comes back empty, tries the other once, so a
// title the catalogue files under the wrong kind still lists what it has.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/async/task.h"
#include "base/observe/notifier.h"
#include "features/content/data/download_file.h"
#include "features/content/data/download_sheet_filters.h"

namespace bl {

// Under the Telegram way only files with a link can be taken.
std::vector<DownloadFile> deliverableFiles(std::vector<DownloadFile> files, bool telegramWay);

struct DownloadSheetSources {
  // The title's files, converted; a failure leaves the listing empty.
  std::function<base::Task<std::vector<DownloadFile>>()> files;
  // The season rows; a failure counts as none.
  std::function<base::Task<std::vector<DownloadSeason>>()> seasons;
};

class DownloadSheetListing : public base::Notifier {
 public:
  DownloadSheetListing(bool isSeries, bool telegramWay) : _isSeries(isSeries), _telegramWay(telegramWay) {}
  ~DownloadSheetListing() override { *_alive = false; }

  // Answers once the listing is set; nothing is touched after the listing has gone.
  base::Task<> load(DownloadSheetSources sources);

  bool isSeries() const { return _isSeries; }
  bool loading() const { return _isSeries ? !_seasons : !_files; }
  // Absent while loading; a film listing's files are also those of filters().
  const std::optional<std::vector<DownloadFile>>& files() const { return _files; }
  const std::optional<std::vector<DownloadSeason>>& seasons() const { return _seasons; }
  DownloadSheetFilters& filters() { return _filters; }
  const DownloadSheetFilters& filters() const { return _filters; }

 private:
  base::Task<> _loadFilms(DownloadSheetSources sources);
  base::Task<> _loadSeasons(DownloadSheetSources sources);
  void _setFilms(std::vector<DownloadFile> files);

  bool _isSeries;
  bool _telegramWay;
  bool _fallenBack = false;
  std::optional<std::vector<DownloadFile>> _files;
  std::optional<std::vector<DownloadSeason>> _seasons;
  DownloadSheetFilters _filters;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace bl
