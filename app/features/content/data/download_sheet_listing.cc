/*
 * Fetches a title's files or its seasons, tries the other kind after an empty answer, and notifies
 * listeners when the result is set. load picks the coroutine by the current kind. Both copy the
 * alive flag first and check it after a wait before they touch a member, since the listing may be
 * destroyed meanwhile. _fallenBack allows one such try per listing, across all loads.
 */
#include "features/content/data/download_sheet_listing.h"

#include <algorithm>
#include <utility>

namespace bl {

namespace {

// A failed fetch counts as an empty answer.
template <typename T>
base::Task<std::vector<T>> orNone(const std::function<base::Task<std::vector<T>>()>& fetch) {
  try {
    auto fetching = fetch();
    auto answer = co_await fetching;
    co_return answer;
  } catch (...) {
    co_return std::vector<T>{};
  }
}

}  // namespace

std::vector<DownloadFile> deliverableFiles(std::vector<DownloadFile> files, bool telegramWay) {
  if (!telegramWay) return files;
  std::erase_if(files, [](const DownloadFile& f) { return !f.downloadUrl || f.downloadUrl->empty(); });
  return files;
}

base::Task<> DownloadSheetListing::load(DownloadSheetSources sources) {
  if (_isSeries) {
    auto loading = _loadSeasons(std::move(sources));
    co_await loading;
  } else {
    auto loading = _loadFilms(std::move(sources));
    co_await loading;
  }
}

void DownloadSheetListing::_setFilms(std::vector<DownloadFile> files) {
  _isSeries = false;
  // The filters get a copy first; after the move below, files has nothing left to give them.
  _filters.setFiles(files);
  _files = std::move(files);
  notify();
}

base::Task<> DownloadSheetListing::_loadFilms(DownloadSheetSources sources) {
  const std::shared_ptr<bool> alive = _alive;
  const bool telegramWay = _telegramWay;  // read before the listing may have gone
  std::vector<DownloadFile> kept;
  try {
    auto fetching = sources.files();
    auto files = co_await fetching;
    kept = deliverableFiles(std::move(files), telegramWay);
  } catch (...) {
    if (!*alive) co_return;
    // A failed fetch ends as an empty film listing at once; only an answer that came back empty
    // goes on to ask for seasons.
    _setFilms({});
    co_return;
  }
  if (!*alive) co_return;
  if (kept.empty() && !_fallenBack) {
    _fallenBack = true;
    // orNone holds just a reference to the function, which stays valid because sources lives in
    // this coroutine's frame during the wait.
    auto asking = orNone(sources.seasons);
    auto seasons = co_await asking;
    if (!*alive) co_return;
    if (!seasons.empty()) {
      _isSeries = true;
      _seasons = std::move(seasons);
      notify();
      co_return;
    }
  }
  _setFilms(std::move(kept));
}

base::Task<> DownloadSheetListing::_loadSeasons(DownloadSheetSources sources) {
  const std::shared_ptr<bool> alive = _alive;
  const bool telegramWay = _telegramWay;  // read before the listing may have gone
  auto asking = orNone(sources.seasons);
  auto seasons = co_await asking;
  if (!*alive) co_return;
  if (seasons.empty() && !_fallenBack) {
    _fallenBack = true;
    auto fetching = orNone(sources.files);
    auto files = co_await fetching;
    auto kept = deliverableFiles(std::move(files), telegramWay);
    if (!*alive) co_return;
    if (!kept.empty()) {
      _setFilms(std::move(kept));
      co_return;
    }
  }
  // Stored even when empty, since loading() stays true until _seasons has a value.
  _seasons = std::move(seasons);
  notify();
}

}  // namespace bl
