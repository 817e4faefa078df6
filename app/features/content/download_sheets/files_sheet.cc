/*
 * Runs the download sheet for one title: it loads the files or seasons, then the subtitles, and
 * rebuilds as each part arrives. The listing and the folder browser hold most of the state and
 * announce changes through listeners set up in initState, while the sheet itself keeps the
 * subtitle answers, the search text and the sort menu's state. What build shows follows from the
 * listing: an open folder, the season list, or the film's chips, search and file rows. The kind
 * found by loading, not the one passed in, decides this, so it is asked again after waits. Answers
 * that arrive for a closed sheet or a folder since left are dropped.
 */
#include "features/content/download_sheets/files_sheet.h"

#include "core/api/premium_status.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/liquid_menu.h"
#include "core/widgets/tactile.h"
#include "features/content/download_sheets/download_scope.h"
#include "features/content/download_sheets/file_rows.h"
#include "features/content/download_sheets/more_subtitles.h"
#include "features/content/download_sheets/node_list.h"
#include "features/content/download_sheets/series_subtitles.h"
#include "features/content/download_sheets/sheet_icons.h"
#include "features/content/download_sheets/sheet_kit.h"
#include "features/content/download_sheets/sheet_sources.h"
#include "features/content/download_sheets/subtitle_saving.h"
#include "features/content/download_sheets/telegram_route.h"
#include "features/download/data/episode_label.h"
#include "features/download/download_prefs.h"
#include "features/me/widgets/me_settings.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

std::unique_ptr<ui::StateBase> FilesSheet::createState() const { return std::make_unique<FilesSheetState>(); }

void FilesSheetState::initState() {
  const bool telegram = telegramWay(context());
  _listing = std::make_unique<DownloadSheetListing>(view().args.isSeries, telegram);
  // The empty setState is deliberate: the model has already changed by the time it calls, and only
  // a rebuild is wanted. The folder browser's listener works the same way.
  _subs.add(_listing->listen([this] { setState([] {}); }));
  _browse = std::make_unique<FolderBrowse>(view().args.contentId);
  _subs.add(_browse->listen([this] { setState([] {}); }));
  // Each time the browser reports files, the subtitles for those episodes are looked up
  // separately, so the file list doesn't wait for them.
  _browse->onFilesListed = [this] { base::spawn(_loadBrowsedSubs()); };
  // The only path from the text field to the filters. The listing must exist before this listener
  // can run, so it is created first.
  _subs.add(_search.textChanges().listen([this] { setState([&] { _listing->filters().setSearch(_search.text()); }); }));
  // Both tasks are spawned and not awaited, so the first build happens at once and shows the
  // listing's initial state.
  base::spawn(_load());
  base::spawn(primeTelegramLink());
}

// The nudge before a Telegram file opens needs to know whether linking is available.
base::Task<> FilesSheetState::primeTelegramLink() {
  // Unlike the loaders, this takes no alive guard, because it touches only shared services and
  // nothing of the sheet.
  if (!PremiumStatus::instance().known()) {
    auto reading = PremiumStatus::instance().refresh();
    co_await reading;
  }
  // Looked up again after the wait: a sign-out or a test's reset replaces the status.
  const PremiumStatus& membership = PremiumStatus::instance();
  // Only a premium member who has not linked yet needs the priming; for everyone else it ends
  // here.
  if (!membership.premium() || membership.linked()) co_return;
  auto priming = TelegramConnect::prime();
  co_await priming;
}

// Dropping the subscriptions keeps the models and the text field from calling setState on a
// disposed view. Running coroutines are stopped by their alive guards instead.
void FilesSheetState::dispose() { _subs = {}; }

base::Task<> FilesSheetState::_load() {
  auto alive = _alive.guard();
  // The steps run strictly one after another: preferences, then the listing, then subtitles. The
  // subtitle branch can't be chosen earlier, because the listing's load settles whether this is a
  // series.
  auto prefs = DownloadPrefs::instance().load();
  co_await prefs;
  if (!alive) co_return;
  const std::int64_t id = view().args.contentId;
  const bool telegram = telegramWay(context());
  // The sources capture the id and the flag by value and not the sheet, so a read still under way
  // doesn't reach into a view that has closed. The seasons source is a coroutine lambda, whose
  // captures live in the closure object and not in its frame. That object must therefore outlast
  // the wait, after which the telegram flag is read again.
  DownloadSheetSources sources{.files = [id] { return ReleaseFilesHooks::files(id); },
                               .seasons = base::keeping([id, telegram]() -> base::Task<std::vector<DownloadSeason>> {
                                 // Under the Telegram way the Premium tree is not read: only seasons with a link count.
                                 auto reading = ReleaseFilesHooks::seasons(id, !telegram);
                                 auto rows = co_await reading;
                                 if (telegram)
                                   std::erase_if(rows, [](const DownloadSeason& s) { return s.url.empty(); });
                                 co_return rows;
                               })};
  auto loading = _listing->load(std::move(sources));
  co_await loading;
  if (!alive) co_return;
  // A series takes one subtitle listing and stops. A film goes on to its own tracks and then to
  // the additional ones.
  if (_listing->isSeries()) {
    auto series = _loadSeriesSubs();
    co_await series;
    co_return;
  }
  auto listing = SubtitleDownloadApi::list(id);
  auto subs = co_await listing;
  // The kind is tested again because the listing may have changed during the wait, and film
  // subtitles must not land on a series.
  if (!alive || _listing->isSeries()) co_return;
  // No answer leaves _movieSubs empty, and _filmList then omits the subtitle section. An answer
  // with no tracks still counts as one, so the section is built.
  setState([&] { _movieSubs = subs ? std::optional(std::move(subs->movie)) : std::nullopt; });
  auto more = _loadMoreSubs();
  co_await more;
}

base::Task<> FilesSheetState::_loadMoreSubs() {
  auto alive = _alive.guard();
  auto asking = SubtitleDownloadApi::more(view().args.contentId);
  auto rows = co_await asking;
  if (!alive || _listing->isSeries()) co_return;
  setState([&] { _moreSubs = std::move(rows); });
}

base::Task<> FilesSheetState::_loadSeriesSubs() {
  auto alive = _alive.guard();
  auto listing = SubtitleDownloadApi::list(view().args.contentId);
  auto answer = co_await listing;
  // Without an answer _seriesSubs stays as it was, and _loadBrowsedSubs asks again when a folder
  // lists its files.
  if (!alive || !_listing->isSeries() || !answer) co_return;
  setState([&] { _seriesSubs = std::move(answer); });
}

base::Task<> FilesSheetState::_loadBrowsedSubs() {
  auto alive = _alive.guard();
  // Noted before any wait so that a late answer can be recognised. If it is 3 here and the browser
  // is at 4 once the listing arrives, the labels below belong to a folder no longer shown and the
  // result is thrown away.
  const int generation = _browse->generation();
  std::vector<std::string> labels;
  // Files whose name yields no episode label are skipped, as there is nothing to match them by.
  for (const auto& f : _browse->files())
    if (auto l = episodeLabelOf(f.fileName)) labels.push_back(*l);
  // Reuses the listing of the whole series when it is already there, so opening further folders
  // needs no new request.
  std::optional<SubtitleListing> listing = _seriesSubs;
  if (!listing) {
    auto asking = SubtitleDownloadApi::list(view().args.contentId);
    listing = co_await asking;
  }
  if (!alive || !listing || generation != _browse->generation()) co_return;
  const auto byLabel = listing->byEpisodeLabel();
  setState([&] {
    // A listing fetched here is kept for later folders and for the season list's own section.
    if (!_seriesSubs) _seriesSubs = listing;
    _browsedSubs.clear();
    // Two files of one episode, say in different qualities, share a label and so make a single
    // entry. Labels without tracks are left out.
    for (const auto& l : labels)
      if (auto at = byLabel.find(l); at != byLabel.end() && !at->second.empty()) _browsedSubs[l] = at->second;
    // Stored with the tracks so that _browsedSubtitles can tell whether they belong to the folder
    // on screen.
    _browsedSubsGeneration = generation;
  });
}

base::Task<> FilesSheetState::_openSort() {
  auto alive = _alive.guard();
  // The sort button is measured first; without a rectangle the menu isn't opened and _sortOpen
  // stays false.
  const auto rect = _sortAnchor.rect();
  if (!rect) co_return;
  setState([&] { _sortOpen = true; });
  std::vector<MenuItem> items;
  for (const auto& o : sortOptions()) items.emplace_back(o.key, tr(o.label));
  auto picking = showLiquidMenu(context(), *rect, std::move(items), _listing->filters().sortKey());
  auto picked = co_await picking;
  if (!alive) co_return;
  // Closing the menu without a pick still has to turn the chevron back, so only the sort key
  // depends on the pick.
  setState([&] {
    _sortOpen = false;
    if (picked) _listing->filters().setSortKey(*picked);
  });
}

ui::Ref FilesSheetState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  auto scope = DownloadScope::of(cx);
  ui::Refs list;
  // While a series is loading, the second branch is taken, where _seasonList shows the skeleton.
  if (_listing->isSeries() && !_listing->loading() && _browse->browsing()) {
    list = {_nodeList()};
    // Null means there is nothing to show for this folder, or its tracks haven't arrived yet.
    if (auto subs = _browsedSubtitles(cx)) list.push_back(subs);
  } else if (_listing->isSeries()) {
    list = _seasonList(cx);
    if (!_listing->loading() && _seriesSubs)
      list.push_back(ui::Padding({.horizontal = 20, .top = 18},
                                 ui::make<SeriesSubtitleSection>(view().args.contentId, *_seriesSubs)));
  } else {
    list = _filmList(cx);
  }
  const ui::MediaData* media = ui::MediaQuery::maybeOf(cx);
  // The bottom inset is taken off first, so the sheet fits above whatever covers that edge. A
  // window 800 high with an inset of 300 leaves 500, and the cap becomes 460. Without media data
  // 720 is assumed, capped at 662.4.
  const double height = media ? media->size.height - media->viewInsets.bottom : 720;
  ui::Ref content = ui::ConstrainedBox(
      ui::Constraints{0, ui::kInfinity, 0, height * 0.92},
      ui::Box({.decoration = {.color = c.sheet}},
              ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                         {SheetHeader(cx, tr("Available Downloads")),
                          ui::Flexible(ui::ScrollView(
                              {.padding = {.bottom = 20}},
                              ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(list))))})));
  // With no scope above there is nothing to correct. The rows then find none either and fall back
  // to their defaults.
  if (!scope) return content;
  // Rows below see the kind of title the loading found.
  DownloadScopeData inner = *scope;
  // Only the copy is changed. A start from a file row reads isSeries from this inner scope, so a
  // wrong guess by the opener doesn't reach the engine.
  inner.isSeries = _listing->isSeries();
  return ui::make<DownloadScope>(std::move(inner), content);
}

ui::Refs FilesSheetState::_seasonList(ui::Context& cx) {
  if (_listing->loading()) return {SheetSkeleton()};
  // The pointer is followed without a test, which relies on the loading case having returned
  // above.
  const auto& seasons = *_listing->seasons();
  if (seasons.empty()) return {SheetMessage(cx, nothingHere(telegramWay(cx)))};
  const auto scope = DownloadScope::peek(cx);
  // The scope's id wins over the sheet's own, which serves only when no scope is present.
  const std::int64_t contentId = scope ? scope->contentId : view().args.contentId;
  ui::Refs rows;
  for (std::size_t i = 0; i < seasons.size(); ++i) {
    // A copy, because both callbacks capture the season and run long after this build, when the
    // listing may hold other rows.
    const DownloadSeason season = seasons[i];
    auto alive = _alive.guard();
    // Both callbacks are set for every season. SeasonRowState::_openMenu decides which are
    // offered: browse needs a folder and entitlement, telegram a link that isn't empty.
    SeasonRowArgs args{.season = season,
                       .browse =
                           [this, season, alive] {
                             if (alive && season.node) base::spawn(_browse->openNode(*season.node));
                           },
                       .telegram =
                           [this, season, contentId, alive] {
                             if (!alive) return;
                             TelegramTap tap{.contentId = contentId, .seasonLabel = season.label};
                             base::spawn(TelegramRoute::take(context(), alive, season.url, {.tap = tap}));
                           }};
    rows.push_back(ui::Padding({.horizontal = 20, .vertical = 4},
                               ui::make<SeasonRow>(std::move(args), ui::Key("season-row-" + std::to_string(i)))));
  }
  return rows;
}

ui::Ref FilesSheetState::_chips(ui::Context& cx) {
  DownloadSheetFilters& filters = _listing->filters();
  ui::Refs sections;
  const auto audio = filters.audioOptions();
  // The audio and quality sections wait for loading and disappear when they have no options. The
  // quick filters below are shown in every case, even beside the skeleton.
  if (!_listing->loading() && !audio.empty()) {
    ui::Refs chips;
    for (const auto& o : audio) {
      const std::string label = o.label;
      // The badge is the first two characters in upper case, so "English" gives "EN". The tap
      // captures its own copy of the label, since the loop's option is gone by then.
      chips.push_back(
          SheetChip(cx, {.label = o.label,
                         .count = o.count,
                         .selected = filters.chosenAudio().contains(o.label),
                         .onTap = [this, label] { setState([&] { _listing->filters().toggleAudio(label); }); },
                         .badge = upperText(o.label.substr(0, 2)),
                         .key = "audio-" + o.label}));
    }
    sections.push_back(ChipSection(cx, "Audio", std::move(chips)));
  }
  const auto qualities = filters.qualityOptions();
  if (!_listing->loading() && !qualities.empty()) {
    ui::Refs chips;
    for (const auto& o : qualities) {
      const std::string label = o.label;
      chips.push_back(SheetChip(cx, {.label = o.label,
                                     .count = o.count,
                                     .selected = filters.chosenQuality() == o.label,
                                     .onTap =
                                         [this, label] {
                                           // Carries the result of the toggle out of setState, so
                                           // the value remembered for next time is exactly the one
                                           // the filters settled on.
                                           std::optional<std::string> kept;
                                           setState([&] { kept = _listing->filters().toggleQuality(label); });
                                           base::spawn(DownloadPrefs::instance().rememberQuality(kept));
                                         },
                                     .emphasis = true,
                                     .key = "quality-" + o.label}));
    }
    sections.push_back(ChipSection(cx, "Qualities", std::move(chips)));
  }
  ui::Refs quick;
  for (const auto& o : filters.quickFilterOptions()) {
    std::optional<IconData> icon;
    // The icon is picked by comparing the label's exact text, so renaming an option in the filters
    // drops its icon without an error.
    if (o.label == "For TV") icon = SheetIcons::tv;
    if (o.label == "Subtitle") icon = SheetIcons::subtitles;
    // Stays empty for an option that can't be tapped, and the chip then gets no action.
    std::function<void()> tap;
    if (o.tappable) tap = [this, o] { setState([&] { _listing->filters().toggleQuickFilter(o); }); };
    quick.push_back(SheetChip(cx, {.label = o.label,
                                   .count = o.count,
                                   .selected = filters.chosenQuickFilter() == o.label,
                                   .onTap = std::move(tap),
                                   .icon = icon,
                                   .key = "quick-" + o.label}));
  }
  sections.push_back(ChipSection(cx, "Quick Filters", std::move(quick)));
  ui::Refs spaced;
  for (auto& s : sections) {
    // The gap precedes every section, the first included, which also separates the chips from what
    // stands above them.
    spaced.push_back(ui::Gap(12));
    spaced.push_back(std::move(s));
  }
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(spaced));
}

ui::Ref FilesSheetState::_searchRow(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  // The field is bound to the _search member, so the typed text survives rebuilds. Its changes
  // reach the filters through the listener from initState and not from here.
  ui::Ref field = ui::Box({.height = 40,
                           .padding = ui::Insets::symmetric(12, 0),
                           .decoration = {.color = c.card, .radius = 12, .border = ui::Border::all(c.line, 1)}},
                          ui::Row({AppIcon(SheetIcons::search, {.size = 16, .color = c.mutedText}), ui::Gap(8),
                                   ui::Expanded(ui::TextField({.controller = &_search,
                                                               .hint = tr("Search files"),
                                                               .style = {.size = 14, .color = c.onSheet},
                                                               .hintStyle = {.size = 14, .color = c.mutedText},
                                                               .action = ui::TextInputAction::search,
                                                               .caretColor = c.ring}))}));
  // The box carries _sortAnchor, which _openSort measures to place its menu. The chevron follows
  // _sortOpen.
  ui::Ref sort = Tactile(
      {.onTap = [this] { base::spawn(_openSort()); }},
      ui::Keyed(_sortAnchor,
                ui::Box({.height = 40,
                         .padding = ui::Insets::symmetric(12, 0),
                         .decoration = {.color = c.card, .radius = 12, .border = ui::Border::all(c.line, 1)}},
                        ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                                {ui::Text(tr(sortLabel(_listing->filters().sortKey())),
                                          {.style = {.size = 13, .weight = 600, .color = c.onSheet}}),
                                 ui::Gap(6),
                                 AppIcon(_sortOpen ? AppIcons::chevronUp : AppIcons::chevronDown,
                                         {.size = 14, .color = c.mutedText})}))),
      ui::Key("sort-select"));
  return ui::Padding({.horizontal = 20, .top = 14, .bottom = 4},
                     ui::Row({ui::Expanded(ui::Keyed(ui::Key("search-files"), field)), ui::Gap(10), sort}));
}

ui::Refs FilesSheetState::_filmList(ui::Context& cx) {
  ui::Refs list;
  if (_listing->loading()) list.push_back(SheetSkeleton());
  list.push_back(_chips(cx));
  // During loading the list ends here, with the skeleton and the quick filters but no search row.
  if (_listing->loading()) return list;
  list.push_back(_searchRow(cx));
  const DownloadSheetFilters& filters = _listing->filters();
  const auto shown = filters.filtered();
  // The message replaces the files and the subtitles but comes after the chips and the search row,
  // so the filter that emptied the list can still be undone.
  if (auto empty = filters.emptyText(telegramWay(cx))) {
    list.push_back(SheetMessage(cx, *empty));
    return list;
  }
  // Worked out once for the whole list; the row whose id matches gets the badge. With three files,
  // the one at index 2 is the last and has no divider.
  const auto best = filters.bestId(view().args.runtimeMinutes);
  for (std::size_t i = 0; i < shown.size(); ++i)
    list.push_back(FileRow(cx, {.file = shown[i],
                                .last = i + 1 == shown.size(),
                                .best = best == shown[i].id,
                                .runtimeMinutes = view().args.runtimeMinutes}));
  if (_movieSubs) list.push_back(_subtitles(cx));
  return list;
}

ui::Ref FilesSheetState::_subtitles(ui::Context& cx) {
  std::vector<SubtitleEntry> entries;
  // Needs _movieSubs to be set, which _filmList tests before calling.
  for (const auto& t : *_movieSubs) entries.push_back({.track = t});
  ui::Ref section = SubtitleSection(cx, view().args.contentId, entries);
  // The additional tracks arrive in a later answer, so the section starts alone and grows when
  // _moreSubs is filled.
  if (!_moreSubs.empty())
    section = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                         {section, ui::Gap(18), ui::make<MoreSubtitlesSection>(view().args.contentId, _moreSubs)});
  return ui::Padding({.horizontal = 20, .top = 18}, section);
}

ui::Ref FilesSheetState::_nodeList() {
  // The callbacks below refer to the browser object itself, which _browse owns, and not to this
  // call's locals. They need no setState, because the browser's listener rebuilds the sheet.
  FolderBrowse& b = *_browse;
  NodeListArgs a{.pathLabels = b.pathLabels(),
                 .folders = b.folders(),
                 .files = b.files(),
                 .owned = b.owned(),
                 .loading = b.loading(),
                 .failed = b.failed(),
                 .hasMore = b.hasMore(),
                 .loadingMore = b.loadingMore(),
                 .back = [&b] { b.browseBack(); },
                 .retry = [&b] { base::spawn(b.openNode(b.path().back(), false)); },
                 .open = [&b](DownloadNode node) { base::spawn(b.openNode(std::move(node))); },
                 .more = [&b] { base::spawn(b.loadMore()); },
                 .missingFiles =
                     [&b](DownloadNode node, std::optional<std::string> season) {
                       return b.missingFilesOf(std::move(node), std::move(season));
                     }};
  // Calling back() on an empty path would be undefined, so openFolder is left unset there.
  if (!b.path().empty()) a.openFolder = b.path().back();
  return ui::make<NodeList>(std::move(a));
}

// The open folder's episodes' library tracks, labels in order.
ui::Ref FilesSheetState::_browsedSubtitles(ui::Context& cx) {
  const FolderBrowse& b = *_browse;
  // Tracks are shown only for a folder that has listed its files and whose generation matches the
  // one stored with them. This hides the previous folder's tracks until the new ones are in.
  if (b.loading() || b.failed() || b.files().empty() || _browsedSubsGeneration != b.generation()) return nullptr;
  std::vector<SubtitleEntry> entries;
  // One entry per track, each carrying its episode label: two episodes with two tracks and one
  // give three entries. The film's entries in _subtitles have no label.
  for (const auto& [label, tracks] : _browsedSubs)
    for (const auto& t : tracks) entries.push_back({.track = t, .episodeLabel = label});
  return ui::Padding({.horizontal = 20, .top = 18}, SubtitleSection(cx, view().args.contentId, entries));
}

}  // namespace bl
