/*
 * Opens the subtitles sheet and fills it in two steps. The sheet's state loads the library listing
 * first, then, for a title shown as a film, the further subtitles, and rebuilds after each step.
 * Whether the body is one section per series or a flat list of film tracks is decided by
 * episodicListing, which the loader and the build both ask so that they agree. The save rows find
 * the title through the DownloadScope wrapped around the sheet.
 */
#include "features/content/download_sheets/subtitles_sheet.h"

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "features/content/download_sheets/download_scope.h"
#include "features/content/download_sheets/more_subtitles.h"
#include "features/content/download_sheets/series_subtitles.h"
#include "features/content/download_sheets/sheet_kit.h"
#include "features/content/download_sheets/subtitle_saving.h"
#include "features/shell/app_sheet.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

// Episodes in the listing decide first, whatever isSeries says. A series with only film tracks is
// shown as a film, and a series with no tracks at all still gets the episode view. A film with
// nothing listed gets the flat list and its empty text.
bool episodicListing(const SubtitleListing& listing, bool isSeries) {
  if (!listing.episodes.empty()) return true;
  if (!isSeries) return false;
  return listing.movie.empty();
}

base::Task<> showSubtitlesSheet(ui::Context& cx, SubtitlesSheetArgs args) {
  const DownloadScopeData scope{
      .backdropUrl = args.backdropUrl, .contentId = args.contentId, .title = args.title, .isSeries = args.isSeries};
  // The builder holds copies of scope and args, so it can run again for as long as the sheet is
  // open.
  auto builder = [scope, args](ui::Context&) { return ui::make<DownloadScope>(scope, ui::make<SubtitlesSheet>(args)); };
  auto shown = showAppSheetAny(builder, cx, {.barrierColor = ui::Color(0x8C000000), .isScrollControlled = true});
  co_await shown;
}

std::unique_ptr<ui::StateBase> SubtitlesSheet::createState() const { return std::make_unique<SubtitlesSheetState>(); }

void SubtitlesSheetState::initState() { base::spawn(_load()); }

// Serves both the first load and the retry button. Clearing the failure at the start puts the
// spinner back in place of the message.
base::Task<> SubtitlesSheetState::_load() {
  auto alive = _alive.guard();
  setState([&] {
    _loading = true;
    _failed = false;
  });
  auto listing = SubtitleDownloadApi::list(view().args.contentId);
  auto answer = co_await listing;
  // The sheet may have closed during the request, and its state must not be touched after that.
  if (!alive) co_return;
  setState([&] {
    _listing = std::move(answer);
    _loading = false;
    _failed = !_listing;
  });
  // The listing is already on screen here, so the further subtitles do not hold it back. The
  // episode view has no place for them and skips the request.
  if (!_listing || episodicListing(*_listing, view().args.isSeries)) co_return;
  auto more = SubtitleDownloadApi::more(view().args.contentId);
  auto rows = co_await more;
  if (!alive) co_return;
  setState([&] { _more = std::move(rows); });
}

ui::Ref SubtitlesSheetState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  const std::int64_t id = view().args.contentId;
  ui::Refs body;
  if (_loading) {
    body.push_back(ui::Padding({.vertical = 40}, ui::Center(SmallSpinner(c.ring, 24))));
  } else if (_failed || !_listing) {
    body.push_back(SheetMessage(
        cx, tr("Subtitles could not be loaded") + "\n" + tr("Check your connection and try again."),
        [this] { base::spawn(_load()); }, tr("Try again")));
  } else {
    if (episodicListing(*_listing, view().args.isSeries)) {
      body.push_back(ui::make<SeriesSubtitleSection>(id, *_listing));
    } else {
      std::vector<SubtitleEntry> entries;
      // Film entries carry no episode label, so their row ids begin with "title/".
      for (const auto& t : _listing->movie) entries.push_back({.track = t});
      body.push_back(SubtitleSection(cx, id, entries));
      if (!_more.empty()) {
        body.push_back(ui::Gap(18));
        body.push_back(ui::make<MoreSubtitlesSection>(id, _more));
      }
    }
  }
  const ui::MediaData* media = ui::MediaQuery::maybeOf(cx);
  // Without media data a height of 720 is assumed, which caps the sheet at 662.4. Only the middle
  // part scrolls; the header and the closing note keep their places, and a short list makes a
  // shorter sheet.
  const double maxHeight = (media ? media->size.height : 720) * 0.92;
  return ui::ConstrainedBox(
      ui::Constraints{0, ui::kInfinity, 0, maxHeight},
      ui::Box(
          {.decoration = {.color = c.sheet}},
          ui::Column(
              {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
              {SheetHeader(cx, tr("Subtitles"), view().args.title),
               ui::Flexible(
                   ui::ScrollView({.padding = ui::Insets::symmetric(20, 8)},
                                  ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(body)))),
               ui::Padding({.all = 16},
                           ui::Text(tr("Saved beside your downloads — works in VLC, MX Player and most smart TVs"),
                                    {.style = {.size = 12, .color = c.mutedText}, .align = ui::TextAlign::center}))})));
}

}  // namespace bl
