/*
 * Shows the seasons and episodes of the playing series as a page over the player and resolves with
 * the episode the viewer picked. One key, _seasonKey, drives the state: changing it starts load()
 * for the episode list and loadMeta() for guide texts, and each setState() rebuilds the header,
 * season rail and cards from what has arrived so far. Watched marks and progress live in shared
 * stores whose listeners redraw the page, so the write methods here report only failure. Because
 * the page can close or change season during a wait, the coroutines check that they are still
 * wanted before they touch state.
 */
#include "features/player/sheets/episode_browser.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/async/alive.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/desktop_layout.h"
#include "core/widgets/season_watched_button.h"
#include "core/widgets/tactile.h"
#include "features/home/data/continue_watching.h"
#include "features/home/data/playback_progress_sync.h"
#include "features/home/data/watched_episodes.h"
#include "features/player/data/audio_language.h"
#include "features/player/data/episode_meta_matching.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/data/language_codes.h"
#include "features/player/sheets/episode_card.h"
#include "features/player/sheets/player_sheets.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/stage.h"
#include "ui/text.h"

namespace bl {

// The last column has no gap after it, so 22 is added before dividing by a step that includes one.
// Three columns need 3 * 342 - 22 = 1004: at 1004 the result is 3, at 1003 it drops to 2. Narrower
// widths still get two columns.
int episodeGridColumns(double width) { return std::max(2, static_cast<int>(std::floor((width + 22) / kEpisodeStep))); }

// The still is 78 high and CardFrame pads it by 12 above and below, 102 in all, so 104 holds just
// the top row. The taller frame leaves the rest to the divider and the scrolling synopsis.
double episodeFrameHeight(bool synopsisFree) { return synopsisFree ? 104 : 252; }

// The comparison is exact and includes the number: "Episode 3" as number 4 still becomes "4.
// Episode 3".
std::string episodeHeading(std::int64_t number, const std::string& title) {
  if (title == "Episode " + std::to_string(number)) return title;
  return std::to_string(number) + ". " + title;
}

std::optional<double> playingEpisodeOffset(bool desktop, std::size_t playingIndex, std::size_t count, int columns,
                                           bool synopsisFree) {
  if (playingIndex == 0 || playingIndex >= count) return std::nullopt;
  if (desktop)
    return static_cast<double>(playingIndex / static_cast<std::size_t>(std::max(1, columns))) *
           (episodeFrameHeight(synopsisFree) + 24);
  return static_cast<double>(playingIndex) * kEpisodeStep;
}

namespace {

const ui::Color kWhite(0xFFFFFFFF);

ui::TextStyle monoHead(double size, ui::Color color, int weight = 600) {
  return AppTypography::head(size, {.color = color, .weight = weight});
}

// One line of the desktop season rail. It holds no selection of its own: seasonRail() decides what
// is selected and passes it in on each rebuild.
class SeasonRow : public ui::StatefulView {
 public:
  SeasonRow(std::string label, std::optional<std::string> detail, bool selected, std::function<void()> onTap)
      : label(std::move(label)), detail(std::move(detail)), selected(selected), onTap(std::move(onTap)) {}
  const std::string label;
  const std::optional<std::string> detail;
  const bool selected;
  const std::function<void()> onTap;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class SeasonRowState : public ui::State<SeasonRow> {
 public:
  ui::Ref build(ui::Context&) override {
    const SeasonRow& v = view();
    ui::Refs lines = {ui::Text(
        v.label, {.style = monoHead(14, v.selected ? kWhite : kWhite.withOpacity(0.66), v.selected ? 700 : 500),
                  .maxLines = 2})};
    if (v.detail)
      lines.push_back(ui::Text(
          *v.detail, {.style = AppTypography::body(11.5, {.color = kWhite.withOpacity(0.45)}), .maxLines = 1}));
    // Selection outranks hover, so pointing at the selected row does not dim it from 0.12 to 0.06.
    const double fill = v.selected ? 0.12 : _hover ? 0.06 : 0;
    return ui::MouseRegion(
        {.cursor = ui::MouseCursor::click,
         .onEnter = [this](const ui::PointerDetails&) { setState([&] { _hover = true; }); },
         .onExit = [this](const ui::PointerDetails&) { setState([&] { _hover = false; }); }},
        Tactile({.onTap = v.onTap, .selected = v.selected},
                ui::AnimatedContainer(
                    {.constraints = ui::Constraints{.minHeight = 38},
                     .padding = ui::Insets::symmetric(10, 8),
                     .decoration = {.color = kWhite.withOpacity(fill), .radius = 8},
                     .alignment = ui::Alignment::centerLeft},
                    {.durationMs = 120},
                    ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                               lines))));
  }

 private:
  bool _hover = false;
};

std::unique_ptr<ui::StateBase> SeasonRow::createState() const { return std::make_unique<SeasonRowState>(); }

class EpisodeBrowser : public ui::StatefulView {
 public:
  explicit EpisodeBrowser(EpisodeBrowserInput input) : input(std::move(input)) {}
  const EpisodeBrowserInput input;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class EpisodeBrowserState : public ui::State<EpisodeBrowser> {
 public:
  // _seasonKey is set first because load() and loadMeta() read it when they start, and the
  // controller must exist before build() hands it to a list. The two listeners only trigger a
  // rebuild; the cards then read the stores afresh.
  void initState() override {
    _seasonKey = in().firstSeasonKey;
    _controller = std::make_unique<ui::ScrollController>();
    _marks = WatchedEpisodes::instance().listen([this] { setState(); });
    _continue = ContinueWatching::instance().listen([this] { setState(); });
    base::spawn(load());
    base::spawn(loadMeta());
    base::spawn(PlaybackProgressSync::instance().refreshWatched(in().contentId));
  }

  ui::Ref build(ui::Context& cx) override {
    const bool desktop = desktopLayoutOf(cx);
    // A rail with a single season would offer no choice, so it needs at least two. The header chip
    // then names the season without opening anything.
    const bool rail = desktop && distinct().size() >= 2;
    ui::Ref body = pane(cx, desktop);
    if (rail)
      body =
          ui::Row({.crossAxis = ui::CrossAxisAlignment::stretch},
                  {ui::Box({.width = 180, .decoration = {.border = ui::Border{.right = {kWhite.withOpacity(0.12), 1}}}},
                           seasonRail()),
                   ui::Expanded(body)});
    ui::Ref page =
        ui::ColoredBox(ui::Color(0xF0000000), ui::Padding(ui::Edges::from(ui::MediaQuery::of(cx).padding),
                                                          ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                                                     {header(cx, desktop), ui::Expanded(body)})));
    // Taps on the page's own ground stay on it: only the back button (or Escape) closes it.
    return ui::GestureDetector({.behavior = ui::HitBehavior::opaque}, page);
  }

 private:
  const EpisodeBrowserInput& in() const { return view().input; }
  std::vector<SeasonVariant> distinct() const { return in().catalogue.distinctSeasons(); }
  // Empty when the catalogue has no variant under _seasonKey, so callers test the result before
  // using it.
  std::optional<SeasonVariant> shown() const { return in().catalogue.variant(_seasonKey); }
  // Pairs each label with its position in the loaded list, the same index that setWatched() and
  // card() use for a single episode. Empty until the list has loaded.
  std::vector<GuideEpisode> seasonEpisodes() const {
    std::vector<GuideEpisode> out;
    if (_episodes)
      for (std::size_t i = 0; i < _episodes->size(); ++i)
        out.push_back({static_cast<std::int64_t>(i), (*_episodes)[i].label});
    return out;
  }
  // Decides whether the cards drop their synopsis. Extras do and ordinary seasons do not; an arc
  // does until a loaded episode proves to have an overview, so one text among twelve episodes
  // gives all twelve the tall frame. grid() and scrollToPlaying() both depend on this answer and
  // must use the same one, or the jump lands on the wrong line.
  bool synopsisFree() const {
    const auto v = shown();
    if (!v) return false;
    if (v->extras) return true;
    if (!v->arc) return false;
    if (!_episodes) return true;
    return std::none_of(_episodes->begin(), _episodes->end(),
                        [](const StreamEpisode& e) { return e.overview && !e.overview->empty(); });
  }
  // The season button needs an account to write to and a loaded, non-empty list to send; extras
  // are left out.
  bool seasonMarkable() const {
    const auto v = shown();
    return PlaybackProgressSync::instance().account() && _episodes && !_episodes->empty() && !(v && v->extras);
  }

  // ---- header and seasons

  ui::Ref header(ui::Context& cx, bool desktop) {
    // Popping without a value is what makes showEpisodeBrowser() answer with no pick.
    ui::Ref back = Tactile({.onTap = [&cx] { ui::Navigator::of(cx).pop(); }, .semanticLabel = tr("Back")},
                           ui::Box({.width = 46, .height = 46, .alignment = ui::Alignment::center},
                                   AppIcon(AppIcons::chevronLeft, {.size = 22, .color = kWhite})),
                           ui::Key("episode-browser-back"));
    ui::Refs items = {back, ui::Gap(6),
                      ui::Expanded(ui::Text(in().seriesTitle, {.style = monoHead(15, kWhite.withOpacity(0.75)),
                                                               .maxLines = 1,
                                                               .overflow = ui::TextOverflow::ellipsis}))};
    if (seasonMarkable()) {
      const bool watched = WatchedEpisodes::instance().isSeasonWatched(in().contentId, _seasonKey, seasonEpisodes());
      std::function<void()> tap;
      // While a season write is running, tap stays an empty function, so the button is drawn
      // without an action. The lambda keeps the state drawn at this build and asks for its
      // opposite.
      if (!_busy) tap = [this, watched] { base::spawn(setSeasonWatched(!watched)); };
      items.push_back(
          ui::Sized({.height = 46},
                    SeasonWatchedButton(
                        {.watched = watched, .onTap = tap, .onPicture = true, .labelStyle = monoHead(14, kWhite)})));
      items.push_back(ui::Gap(10));
    }
    // The chip opens the overlay only where there is no rail and there are at least two seasons to
    // choose from.
    items.push_back(chip(cx, !desktop && distinct().size() >= 2));
    return ui::Padding({.left = 8, .top = 8, .right = 16, .bottom = 8}, ui::Row(items));
  }

  // An arc without a season number is shown by its name and range, since it has no number to tell
  // it by. The plain word "Season" stands in when the key matches no variant.
  std::string chipLabel() const {
    const auto v = shown();
    if (!v) return tr("Season");
    if (!v->season && v->arc) return v->arc->name + " · " + v->arc->range();
    return v->displayName();
  }

  ui::Ref chip(ui::Context& cx, bool picks) {
    ui::Refs parts = {ui::Text(chipLabel(), {.style = monoHead(16, kWhite, 700), .maxLines = 1})};
    if (picks) parts.push_back(AppIcon(AppIcons::chevronDown, {.size = 16, .color = kWhite}));
    ui::Ref box = ui::Box({.height = 46,
                           .padding = ui::Insets::symmetric(14, 0),
                           .decoration = {.color = kWhite.withOpacity(0.12), .radius = 6},
                           .alignment = ui::Alignment::center},
                          ui::Row({.mainAxisSize = ui::MainAxisSize::min, .spacing = 6}, parts));
    if (!picks) return box;
    return Tactile({.onTap = [this, &cx] { base::spawn(pickSeason(cx)); }}, box, ui::Key("episode-browser-season"));
  }

  ui::Ref seasonRail() {
    const auto v = shown();
    ui::Refs rows = {ui::Padding(
        {.left = 10, .top = 12, .bottom = 6},
        ui::Text(tr("Seasons"), {.style = AppTypography::head(
                                     11, {.color = kWhite.withOpacity(0.45), .letterSpacing = 0.4, .weight = 500})}))};
    for (const SeasonVariant& s : distinct()) {
      std::optional<std::string> detail;
      if (!s.season && s.arc) detail = s.arc->filler ? trf("{0} · Filler", {s.arc->range()}) : s.arc->range();
      // One row can stand for several variants of a season, so numbered rows compare season
      // numbers: the shown key may belong to another variant than the row's own. Rows without a
      // number can be matched by key alone.
      const bool selected = (!s.season && s.key == _seasonKey) || (s.season && v && s.season == v->season);
      // The lambda copies s because it runs on a later tap, when the vector returned by distinct()
      // is gone.
      rows.push_back(ui::make<SeasonRow>(s.displayName(), detail, selected, [this, s] { showSeason(s); }));
    }
    return ui::ScrollView({.padding = ui::Insets::symmetric(10, 0)},
                          ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .spacing = 2}, rows));
  }

  // The overlay is told the current season only by number, so an arc opens it with none
  // preselected. The page may close while the overlay is up, hence the check after the wait.
  base::Task<> pickSeason(ui::Context& cx) {
    auto alive = _alive.guard();
    const auto v = shown();
    std::optional<int> number;
    if (v && v->season) number = static_cast<int>(*v->season);
    auto picking = showSeasonOverlay(cx, number, distinct());
    std::optional<SeasonVariant> picked = co_await picking;
    if (picked && alive && mounted()) showSeason(*picked);
  }

  // For a numbered season the tapped variant's own key is not used directly: seasonVariantKeyFor()
  // chooses the key from all variants, given the season number and the key shown now. Choosing
  // what is already shown returns before anything is reloaded.
  void showSeason(const SeasonVariant& s) {
    std::string target = s.key;
    if (s.season)
      target =
          seasonVariantKeyFor(seasonVariantViews(in().catalogue.variants), static_cast<int>(*s.season), _seasonKey);
    if (target == _seasonKey) return;
    // The key must change before load() starts, since load() copies it to recognise its own answer
    // later.
    setState([&] { _seasonKey = target; });
    base::spawn(load());
    base::spawn(loadMeta());
  }

  // ---- loading

  base::Task<> load() {
    // Fetches the list for the key current at the start. The previous list is cleared first, so
    // the cards of the old season are not shown under the new key.
    auto alive = _alive.guard();
    const std::string key = _seasonKey;
    setState([&] {
      _episodes.reset();
      _failed = false;
    });
    std::optional<std::vector<StreamEpisode>> episodes;
    // A thrown error leaves episodes empty, which becomes _failed below. An empty list that did
    // arrive is a success and gets its own message in pane().
    try {
      auto loading = in().loadSeason(key);
      episodes = co_await loading;
    } catch (...) {
    }
    // If the viewer moved from s1 to s2 during the wait, the late s1 answer stops here; without
    // the key check it would replace the s2 list.
    if (!alive || !mounted() || _seasonKey != key) co_return;
    setState([&] {
      _episodes = std::move(episodes);
      _failed = !_episodes;
    });
    if (_episodes) scrollToPlaying(key, _episodes->size());
  }

  // Gathers guide entries for the season; arcs are skipped. A failed or empty answer changes
  // nothing, and the cards go on using the episodes' own titles and stills.
  base::Task<> loadMeta() {
    auto alive = _alive.guard();
    const auto v = shown();
    if (v && v->arc) co_return;
    std::optional<int> season;
    if (v && v->season) season = static_cast<int>(*v->season);
    auto resolving = EpisodeMetaResolver::resolve(in().contentId, season, in().seriesTitle);
    EpisodeMetaMap answer;
    try {
      answer = co_await resolving;
    } catch (...) {
    }
    if (!alive || !mounted() || answer.empty()) co_return;
    // The entries are merged, not replaced, and the shown key is not checked: answers for several
    // seasons share one map, and metaFor() passes the season number when it looks an episode up.
    setState([&] {
      for (auto& [k, m] : answer) _meta.insert_or_assign(k, m);
    });
  }

  // Jumps to the playing episode after its season loads. Only the last key is remembered, so
  // loading s1, then s2, then s1 again jumps again, while a second load of the same key in a row
  // leaves the viewer's scroll position alone.
  void scrollToPlaying(const std::string& key, std::size_t count) {
    if (_scrolledFor == key) return;
    _scrolledFor = key;
    if (key != in().playingSeasonKey || in().playingIndex == 0 || in().playingIndex >= count) return;
    auto alive = _alive.guard();
    // The list for these episodes is built in the coming frame. Only after it does the controller
    // have a client and an extent, and only then has grid() stored the real _columns. The season
    // may change before that, so the key is compared once more.
    context().stage().scheduler().addPostFrameCallback([this, alive, key, count] {
      if (!alive || !mounted() || !_controller->hasClients() || _seasonKey != key) return;
      const auto offset =
          playingEpisodeOffset(desktopLayoutOf(context()), in().playingIndex, count, _columns, synopsisFree());
      // Lines near the end start beyond the furthest scroll position, so the offset is held to
      // maxExtent().
      if (offset) _controller->jumpTo(std::clamp(*offset, 0.0, _controller->maxExtent()));
    });
  }

  // ---- marks

  base::Task<> setWatched(std::size_t i, StreamEpisode e, bool watched) {
    // The episode arrives by value because changing season resets _episodes while this waits.
    // Success needs no setState() here, as the listener on the watched store redraws the cards.
    auto alive = _alive.guard();
    auto sending = PlaybackProgressSync::instance().setWatched(in().contentId, static_cast<std::int64_t>(i), e.label,
                                                               _seasonKey, watched);
    const bool ok = co_await sending;
    if (!ok && alive && mounted()) saveFailed();
  }

  base::Task<> setSeasonWatched(bool watched) {
    // Keeps two season writes from overlapping: a tap made before the rebuild that disables the
    // button ends here.
    if (_busy) co_return;
    auto alive = _alive.guard();
    setState([&] { _busy = true; });
    auto sending =
        PlaybackProgressSync::instance().setSeasonWatched(in().contentId, seasonEpisodes(), _seasonKey, watched);
    const bool ok = co_await sending;
    // _busy and the error message belong to a page that may have closed during the wait.
    if (!alive || !mounted()) co_return;
    setState([&] { _busy = false; });
    if (!ok) saveFailed();
  }

  void saveFailed() {
    showAppSnackBar(context(), tr("Couldn't save that"),
                    {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
  }

  // ---- episodes

  ui::Ref pane(ui::Context& cx, bool desktop) {
    const AppColors& p = c(cx);
    const auto message = [&](std::string text) {
      return ui::Center(ui::Text(std::move(text), {.style = AppTypography::body(14, {.color = p.mutedText})}));
    };
    // This test must come before the next: after a failure _episodes is empty as well, and the
    // loading ring would turn forever.
    if (_failed) return message(tr("Could not load this season."));
    if (!_episodes)
      return ui::Center(ui::CircularProgress({.size = 24, .color = p.ring, .strokeWidth = 2}, ui::Key("loading")));
    if (_episodes->empty()) return message(tr("This season has no episodes to stream yet."));
    return desktop ? grid() : row();
  }

  // Each item is 342 wide with 22 of it as right padding, which leaves 320 for the card.
  // playingEpisodeOffset() counts in the same step.
  ui::Ref row() {
    const auto count = static_cast<int>(_episodes->size());
    return ui::LazyList(
        {.controller = _controller.get(),
         .axis = ui::ScrollAxis::horizontal,
         .itemCount = count,
         .itemExtent = kEpisodeStep,
         .builder = [this](ui::Context&,
                           int i) { return ui::Padding({.right = 22}, card(static_cast<std::size_t>(i), false)); },
         .padding = ui::Insets{20, 0, 20, 8}});
  }

  ui::Ref grid() {
    return ui::LayoutBuilder([this](ui::Context&, const ui::Constraints& k) {
      // The 40 is the grid's side padding, 20 left and 20 right. A pane 1100 wide gives (1060 +
      // 22) / 342, so 3 columns. The count is kept for scrollToPlaying(), and the crossAxisSpacing
      // below has to match the 22 in episodeGridColumns().
      _columns = episodeGridColumns(k.maxWidth - 40);
      return ui::LazyGrid({.controller = _controller.get(),
                           .itemCount = static_cast<int>(_episodes->size()),
                           .itemExtent = episodeFrameHeight(synopsisFree()),
                           .builder = [this](ui::Context&, int i) { return card(static_cast<std::size_t>(i), true); },
                           .padding = ui::Insets{20, 4, 20, 28},
                           .crossAxisCount = _columns,
                           .mainAxisSpacing = 24,
                           .crossAxisSpacing = 22});
    });
  }

  // The entry describes one current episode directly, and other episodes through marks keyed by
  // index and season, such as "4@s2". No progress is reported as empty and not as 0, so the card
  // draws no bar.
  std::optional<double> progressFor(std::size_t i) const {
    const auto entry = ContinueWatching::instance().entryFor(in().contentId);
    if (!entry) return std::nullopt;
    if (entry->seasonKey == _seasonKey && entry->episodeIndex == static_cast<std::int64_t>(i))
      return entry->progress() > 0 ? std::optional(entry->progress()) : std::nullopt;
    const EpisodeMark* mark = entry->markAt(std::to_string(i) + "@" + _seasonKey);
    // A mark without a duration cannot give a fraction and would divide by zero.
    if (!mark || mark->duration <= 0) return std::nullopt;
    // The casts avoid integer division: position 600 of 2400 gives 0.25, where whole numbers would
    // give 0.
    const double f = std::clamp(static_cast<double>(mark->position) / static_cast<double>(mark->duration), 0.0, 1.0);
    return f > 0 ? std::optional(f) : std::nullopt;
  }

  // A guide match needs a season number. It comes from the shown variant or, failing that, from
  // the episode's own label; with neither the card stays without guide data.
  std::optional<EpisodeMeta> metaFor(std::size_t i) const {
    if (!_episodes || _meta.empty() || synopsisFree()) return std::nullopt;
    const auto v = shown();
    std::optional<int> season;
    if (v && v->season) season = static_cast<int>(*v->season);
    if (!season)
      if (auto parsed = parseEpisodeLabel((*_episodes)[i].label)) season = static_cast<int>(parsed->season);
    if (!season) return std::nullopt;
    return matchedEpisodeMetaOf(*_episodes, static_cast<std::int64_t>(i), _meta, *season);
  }

  // The languages are read from the variant's label, so every card of a season shows the same
  // text.
  std::optional<std::string> audioText() const {
    const auto v = shown();
    if (!v) return std::nullopt;
    return audioSummary({}, parseAudioTags(v->label, true));
  }

  ui::Ref card(std::size_t i, bool inGrid) {
    const StreamEpisode& e = (*_episodes)[i];
    const std::int64_t contentId = in().contentId;
    // Marks are stored by list index, together with season key and label. The number printed on
    // the card can differ, because it follows showEpisode when the episode has one.
    const bool watched =
        WatchedEpisodes::instance().isWatched(contentId, _seasonKey, static_cast<std::int64_t>(i), e.label);
    EpisodeCardValues v{.number = e.showEpisode.value_or(static_cast<std::int64_t>(i) + 1),
                        .episode = e,
                        .synopsisFree = synopsisFree(),
                        .audio = audioText(),
                        .meta = metaFor(i),
                        .contentId = contentId,
                        .seriesTitle = in().seriesTitle,
                        .progress = WatchedEpisodes::instance().progressOrWatched(
                            progressFor(i), contentId, _seasonKey, static_cast<std::int64_t>(i), e.label),
                        .grid = inGrid,
                        .playing = i == in().playingIndex && _seasonKey == in().playingSeasonKey,
                        .onTap =
                            [this, i] {
                              // Completes the wait in showEpisodeBrowser(). The index counts
                              // within the season shown now, so the key has to travel with it.
                              ui::Navigator::of(context()).pop(EpisodePick{i, _seasonKey});
                            },
                        .watched = watched};
    // Without an account the handler stays empty, and the card then leaves out its toggle. The
    // episode is copied into the lambda because e refers into _episodes, which a season change
    // resets.
    if (PlaybackProgressSync::instance().account())
      v.onToggleWatched = [this, i, e, watched] { base::spawn(setWatched(i, e, !watched)); };
    return EpisodeCard(std::move(v));
  }

  std::string _seasonKey;
  // Empty means loading or failed, with _failed telling which; a present but empty vector is a
  // season without episodes.
  std::optional<std::vector<StreamEpisode>> _episodes;
  bool _failed = false;
  EpisodeMetaMap _meta;
  std::unique_ptr<ui::ScrollController> _controller;
  // Written during the grid's layout and read after the frame, so changing it needs no setState().
  int _columns = 1;
  std::optional<std::string> _scrolledFor;
  bool _busy = false;
  base::Subscription _marks, _continue;
  // Each coroutine takes a guard from it before waiting, to learn afterwards whether this state
  // still exists.
  base::AliveFlag _alive;
};

std::unique_ptr<ui::StateBase> EpisodeBrowser::createState() const { return std::make_unique<EpisodeBrowserState>(); }

}  // namespace

// The input moves into the route's builder, which copies it into each page it makes, so it may run
// more than once. The result is empty when the page closes without a pick.
base::Task<std::optional<EpisodePick>> showEpisodeBrowser(ui::Context& cx, EpisodeBrowserInput input) {
  auto route = playerPageRoute(
      [input = std::move(input)](ui::Context&) { return alwaysDark(ui::make<EpisodeBrowser>(input)); }, 220, 160);
  auto shown = ui::Navigator::of(cx).stack().pushFor<EpisodePick>(std::move(route));
  co_return co_await shown;
}

}  // namespace bl
