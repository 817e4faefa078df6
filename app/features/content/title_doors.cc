/*
 * Connects callers elsewhere in the program to the title page, the store of marks and the download
 * sheet. The page functions find the shell's navigator from the context and push a route without
 * waiting for it to close. The mark functions translate a poster's mark into the store's own kind
 * and keep no state here.
 */
#include "features/content/title_doors.h"

#include <utility>

#include "features/content/content_detail_screen.h"
#include "features/content/data/interactions_store.h"
#include "features/content/download_sheet.h"
#include "features/shell/shell_navigator.h"
#include "ui/navigation/navigator.h"

namespace bl {

namespace {

// Everything except watchlist counts as watched, so a new mark needs its own case here.
Interaction interactionOf(PosterMark mark) {
  return mark == PosterMark::watchlist ? Interaction::watchlist : Interaction::watched;
}

}  // namespace

void openTitlePage(ui::Context& cx, std::int64_t contentId, std::optional<WatchPlace> play) {
  ui::NavigatorState* nav = ShellNavigator::of(cx);
  // With no shell navigator for this context the call quietly does nothing.
  if (!nav) return;
  auto route = ui::pageRoute({.builder = [contentId, play](ui::Context&) {
    return ui::make<ContentDetailScreen>(ContentDetailScreen::Args{.contentId = contentId, .play = play});
  }});
  base::spawn(nav->push(std::move(route)));
}

void openTitlePageWith(ui::Context& cx, std::int64_t contentId, std::optional<std::string> title,
                       std::optional<std::string> backdropUrl) {
  ui::NavigatorState* nav = ShellNavigator::of(cx);
  if (!nav) return;
  // Captured by value, since the builder runs after this function has returned.
  auto route = ui::pageRoute({.builder = [contentId, title, backdropUrl](ui::Context&) {
    return ui::make<ContentDetailScreen>(
        ContentDetailScreen::Args{.contentId = contentId, .title = title, .backdropUrl = backdropUrl});
  }});
  base::spawn(nav->push(std::move(route)));
}

bool posterHasMark(PosterMark mark, std::int64_t contentId) {
  return InteractionsStore::instance().has(interactionOf(mark), contentId);
}

base::Task<> togglePosterMark(PosterMark mark, std::int64_t contentId) {
  // The task ends when the store's toggle does, so a caller that awaits it can then read the mark
  // again.
  auto toggling = InteractionsStore::instance().toggle(interactionOf(mark), contentId);
  co_await toggling;
}

void showPosterDownloadSheet(ui::Context& cx, PosterDownloadRequest r) {
  base::spawn(showDownloadSheet(cx, r.contentId, r.isSeries, r.posterUrl, r.runtimeMinutes, r.title));
}

}  // namespace bl
