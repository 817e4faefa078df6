/*
 * Draws the series guide from the state held in EpisodeGuideModel. build() puts a header over one
 * pane, and paneOf() picks that pane from the model's view, chosen season and loaded files,
 * together with an identity string that tells the switcher when the pane has changed. Taps go back
 * to the model, or to the callbacks in the view's arguments, and the next build reads the result.
 * Coming-soon rows can stand among the files, so a card's position in the rail and its file index
 * are different numbers and must not be mixed.
 */
#include "features/content/episodes/desktop_episode_guide.h"

#include <algorithm>

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/season_watched_button.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "features/content/episodes/episode_rail.h"
#include "features/content/episodes/guide_parts.h"
#include "features/content/episodes/guide_state.h"
#include "features/content/section_icons.h"
#include "features/home/data/continue_watching.h"
#include "features/home/data/playback_progress_sync.h"
#include "features/player/data/stream_option.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

namespace {

// Treats an empty string as no value, so that no picture address is built from it.
std::optional<std::string> nonEmpty(std::optional<std::string> s) {
  if (s && s->empty()) return std::nullopt;
  return s;
}

ui::Ref skeletonRail(ui::Context& cx, int count) {
  ui::Refs cards;
  for (int i = 0; i < count; ++i) {
    cards.push_back(ui::Padding(
        {.right = kGuideStride - kGuideCardWidth},
        ui::Keyed(
            ui::Key("skeleton-card-" + std::to_string(i)),
            ui::Sized({.width = kGuideCardWidth},
                      ui::Column(
                          {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                          {ui::make<Skeleton>(kGuideCardWidth, kGuideStillHeight, 12), ui::Gap(8),
                           ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = 0.72, .height = 12}), ui::Gap(5),
                           ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = 0.34, .height = 10})})))));
  }
  // The same height as the real rail at this text scale, so the page does not jump when the cards
  // arrive. Cards that run past the right edge are cut off by the clip.
  const double height = guideRailHeight(ui::MediaQuery::of(cx).textScaleFactor);
  return ui::Keyed(
      ui::Key("guide-skeleton"),
      ui::Sized({.height = height}, ui::ClipRect(ui::make<SkeletonShimmer>(
                                        ui::Row({.crossAxis = ui::CrossAxisAlignment::start}, std::move(cards))))));
}

class DesktopGuideState : public GuideState<DesktopEpisodeGuide> {
 public:
  void initState() override { openGuide(view().args.title); }

  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    ui::Ref header =
        ui::Box({.padding = {0, 0, 0, 12}, .decoration = {.border = {.bottom = {p.line, 1}}}}, headerRow(cx));
    // With animations turned off the size change takes 1 ms, so the pane takes its new height
    // practically at once.
    const bool reduced = ui::MediaQuery::of(cx).disableAnimations;
    auto [identity, pane] = paneOf(cx);
    // The identity is the pane's key. A new identity makes the switcher animate from the old pane
    // to the new one; an unchanged one updates the pane in place, as when an episode is marked
    // watched.
    ui::Ref switched = ui::AnimatedSwitcher(
        {.durationMs = 220, .switchInCurve = ui::Curves::easeOutCubic, .switchOutCurve = ui::Curves::easeInCubic},
        ui::Keyed(ui::Key(identity), pane));
    ui::Ref sized = ui::AnimatedSize(
        {.durationMs = reduced ? 1 : 300, .curve = ui::Curves::easeOutCubic, .alignment = ui::Alignment::topCenter},
        switched);
    return ui::Keyed(ui::Key("detail-episode-guide"),
                     ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                                {header, ui::Gap(20), sized}));
  }

  const EpisodeGuideModel& model() const { return *_model; }

 private:
  ui::Ref headerRow(ui::Context& cx) {
    ui::Refs parts{ui::Expanded(guideHeading(cx, m().countLabel()))};
    if (ui::Ref mark = seasonMark()) {
      parts.push_back(ui::Gap(14));
      parts.push_back(mark);
    }
    if (ui::Ref dropdown = seasonChoice()) {
      parts.push_back(ui::Gap(14));
      parts.push_back(dropdown);
    }
    return ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, std::move(parts));
  }

  // Gives null, and so no button, unless the season's files are loaded and not empty and an
  // account is present. Extras get no button either.
  ui::Ref seasonMark() {
    const auto* files = m().currentEpisodes();
    const auto variant = m().currentVariant();
    if (!m().catalogue || !files || files->empty() || !PlaybackProgressSync::instance().account() ||
        (variant && variant->extras)) {
      return nullptr;
    }
    // The tap handler owns copies of the key, the episodes and the watched state, so it saves the
    // season that was drawn even if another is chosen in between.
    std::vector<GuideEpisode> episodes = m().seasonEpisodes();
    const std::string key = *m().seasonKey;
    const bool all = WatchedEpisodes::instance().isSeasonWatched(m().title.contentId, key, episodes);
    std::function<void()> tap;
    // While a save is running the handler stays empty, which keeps a second save from starting.
    if (!m().savingSeason) {
      tap = [this, key, episodes, all] { saveSeason(key, episodes, !all); };
    }
    return ui::Keyed(ui::Key("season-watched"), SeasonWatchedButton({.watched = all, .onTap = tap, .height = 36}));
  }

  // The choices come from the catalogue when there is one, otherwise from the season numbers known
  // for a locked title. Fewer than two choices give no dropdown.
  ui::Ref seasonChoice() {
    std::vector<std::pair<std::string, std::string>> options;
    if (m().catalogue) {
      const auto distinct = m().catalogue->distinctSeasons();
      if (distinct.size() < 2) return nullptr;
      for (const SeasonVariant& v : distinct) options.emplace_back(v.key, v.displayName());
      // When the current variant matches none of the listed seasons, the first one is shown as
      // selected.
      std::string selected = selectedDistinctKey(distinct).value_or(distinct.front().key);
      return seasonDropdown(std::move(options), std::move(selected), [this](std::string key) {
        if (!m().catalogue) return;
        // Passing false keeps an unnumbered variant exactly as picked; for a numbered season the
        // model looks for the best variant itself.
        if (auto v = m().catalogue->variant(key)) _model->pickSeason(*v, false);
      });
    }
    if (m().view != GuideView::locked) return nullptr;
    const auto seasons = m().lockedSeasons();
    if (seasons.size() < 2) return nullptr;
    for (int s : seasons) options.emplace_back(std::to_string(s), trf("Season {0}", {std::to_string(s)}));
    return seasonDropdown(std::move(options), std::to_string(m().lockedSeason), [this](std::string value) {
      try {
        // The whole value must be a number: for "2x" stoi reads one character of two, so the pick
        // is ignored. Text that is no number or is too large throws, and is ignored as well.
        std::size_t used = 0;
        const int n = std::stoi(value, &used);
        if (used == value.size()) _model->pickLockedSeason(n);
      } catch (...) {
      }
    });
  }

  // Finds which entry of the dropdown stands for the current variant. The current key need not be
  // in the list itself, because several variants can share one season.
  std::optional<std::string> selectedDistinctKey(const std::vector<SeasonVariant>& distinct) const {
    const auto v = m().currentVariant();
    if (!v) return std::nullopt;
    for (const SeasonVariant& d : distinct) {
      // A numbered variant is matched by its season, so a variant of season 2 selects the entry
      // for season 2 even if their keys differ. Only an unnumbered one is compared by key.
      if (v->season ? d.season == v->season : d.key == v->key) return d.key;
    }
    return std::nullopt;
  }

  std::pair<std::string, ui::Ref> paneOf(ui::Context& cx) {
    // Before the model has set a view, the pane is the loading placeholder.
    const auto view = m().view.value_or(GuideView::loading);
    switch (view) {
      case GuideView::loading:
        return {"loading", skeletonRail(cx, 4)};
      case GuideView::failed:
        return {"failed", guideError(cx, [this] { base::spawn(_model->openGuide()); })};
      case GuideView::locked:
        // The episode count is part of the identity, so when the metadata arrives and "locked:2:0"
        // becomes "locked:2:10", the placeholder is switched for the rail.
        return {"locked:" + std::to_string(m().lockedSeason) + ":" + std::to_string(m().lockedEpisodes().size()),
                lockedPane(cx)};
      default:
        break;
    }
    // A season key is required from here on, so its absence is shown as an empty series too.
    if (view == GuideView::empty || !m().seasonKey)
      return {"empty", guideNote(cx, tr("This series has nothing to stream yet."))};
    const std::string& key = *m().seasonKey;
    const auto* files = m().currentEpisodes();
    // The last part turns from 0 to 1 when the files arrive, which animates the change from
    // placeholder to rail.
    const std::string identity = "season:" + key + ":" + (files ? "1" : "0");
    // Tested before the missing files: a failed season has no files either, and would otherwise
    // show the placeholder without end. A retry clears the failure, which brings the placeholder
    // back.
    if (m().failedSeasonKey == key) return {identity, guideError(cx, [this] { _model->retrySeason(); })};
    if (!files) {
      const auto variant = m().currentVariant();
      // The placeholder shows the announced number of episodes within 2 to 8: 24 gives 8, 1 gives
      // 2, and an unknown count gives 4.
      const int count = static_cast<int>(
          std::clamp<std::int64_t>(variant && variant->episodeCount ? *variant->episodeCount : 4, 2, 8));
      return {identity, skeletonRail(cx, count)};
    }
    if (files->empty()) return {identity, guideNote(cx, tr("This season has no episodes to stream yet."))};
    return {identity, seasonRail(cx, key, *files)};
  }

  // Turns the model's rows into cards and works out where the rail starts. A row holds either a
  // file's index or the metadata of an episode still to come.
  ui::Ref seasonRail(ui::Context& cx, const std::string& key, const std::vector<StreamEpisode>& files) {
    const auto rows = m().rows();
    // More rows than files means that coming-soon rows were added, which changes how the files are
    // numbered on their cards.
    const bool hasSoon = rows.size() > files.size();
    std::vector<EpisodeCardFields> cards;
    for (std::size_t pos = 0; pos < rows.size(); ++pos) {
      cards.push_back(rows[pos].index ? fileCard(cx, key, files, *rows[pos].index, hasSoon)
                                      : soonCard(static_cast<std::int64_t>(pos), *rows[pos].soon));
    }
    // The rail starts at the episode to resume, if it belongs to this season. File 0 needs no
    // starting position, as the rail begins there anyway.
    std::optional<int> initial;
    if (const auto entry = ContinueWatching::instance().entryFor(m().title.contentId);
        entry && entry->seasonKey == key && entry->episodeIndex && *entry->episodeIndex > 0) {
      initial = static_cast<int>(*entry->episodeIndex);
      for (std::size_t pos = 0; pos < rows.size(); ++pos) {
        // The saved index counts files while the rail counts rows, so it is translated: with one
        // coming-soon row ahead of file 3, the rail starts at row 4. Without a matching row the
        // file index is kept.
        if (rows[pos].index == static_cast<std::size_t>(*entry->episodeIndex)) {
          initial = pos > 0 ? std::optional<int>(static_cast<int>(pos)) : std::nullopt;
          break;
        }
      }
    }
    // The row count is in the rail's key, so the rail is replaced when coming-soon rows join the
    // files.
    return railOf(cx, key + ":" + std::to_string(rows.size()), std::move(cards), initial);
  }

  ui::Ref railOf(ui::Context& cx, const std::string& identity, std::vector<EpisodeCardFields> cards,
                 std::optional<int> initial) {
    const int count = static_cast<int>(cards.size());
    // The builder runs after this function has returned, so it must own the cards. A shared
    // pointer lets copies of the builder use one list.
    auto shared = std::make_shared<std::vector<EpisodeCardFields>>(std::move(cards));
    return ui::make<GuideRail>(
        GuideRail::Options{.height = guideRailHeight(ui::MediaQuery::of(cx).textScaleFactor),
                           .itemCount = count,
                           .initialIndex = initial,
                           .itemBuilder =
                               [shared](ui::Context&, int i) {
                                 const EpisodeCardFields& f = (*shared)[static_cast<std::size_t>(i)];
                                 return ui::make<EpisodeGuideCard>(f, ui::Key("episode-card-" + std::to_string(i)));
                               }},
        ui::Key("rail:" + identity));
  }

  // Fills the card of one file. i is the file's index in the season, which is also what progress,
  // watched marks and playback are keyed by, so a row position must not be passed here.
  EpisodeCardFields fileCard(ui::Context& cx, const std::string& key, const std::vector<StreamEpisode>& files,
                             std::size_t i, bool hasSoon) {
    const StreamEpisode& f = files[i];
    const auto index = static_cast<std::int64_t>(i);
    const auto meta = m().metaFor(i);
    const bool watched = m().isWatched(key, index, f.label);
    EpisodeCardFields card{.index = index, .number = m().fileNumber(i, hasSoon)};
    card.title = fileEpisodeTitle(f, meta);
    card.runtime = meta ? meta->runtimeLabel() : std::nullopt;
    // The file size takes the runtime's place when the metadata gives none; an unknown size of
    // zero leaves the line out.
    if (!card.runtime && f.sizeBytes > 0) card.runtime = formatSize(f.sizeBytes);
    // The picture and its hash are taken from the same source, metadata first and then the file,
    // so that the blurred preview belongs to the picture that follows it.
    std::optional<std::string> still = meta && meta->hasStill() ? metaStillOf(*meta) : nonEmpty(f.still);
    const std::optional<std::string> hash = meta && meta->hasStill() ? meta->stillBlurhash : f.stillBlurhash;
    if (still) {
      std::string url = cdnImage(*still, 320);
      // Only a still with a hash is requested for the card's width in device pixels, so a ratio of
      // 2 doubles the width asked for.
      if (hash) url = hdStill(url, kGuideCardWidth * ui::MediaQuery::of(cx).devicePixelRatio);
      card.imageUrl = url;
    }
    card.blurhash = hash;
    card.progress = m().progressFor(key, index, f.label);
    card.watched = watched;
    if (PlaybackProgressSync::instance().account()) {
      // The handler keeps the watched state as drawn and saves its opposite. Without an account
      // there is no handler.
      card.onToggleWatched = [this, key, index, label = f.label, watched] { saveEpisode(key, index, label, !watched); };
    }
    card.onTap = [this, key, index] { play(key, index); };
    card.starting = m().startingKey == startingKeyOf(key, index);
    return card;
  }

  // The index here is a row position and not a file index. It must not be used for playback or
  // progress, and so the card gets neither.
  EpisodeCardFields soonCard(std::int64_t pos, const EpisodeMeta& soon) {
    EpisodeCardFields card{.index = pos, .number = soon.episode, .title = metaEpisodeTitle(soon)};
    card.runtime = soon.runtimeLabel();
    card.imageUrl = metaStillOf(soon);
    card.blurhash = soon.stillBlurhash;
    card.comingSoon = true;
    card.onTap = [] {};
    return card;
  }

  ui::Ref lockedPane(ui::Context& cx) {
    const auto episodes = m().lockedEpisodes();
    // Tells a season whose metadata came back empty from one still being fetched. The first shows
    // the invitation, the second the placeholder.
    const bool answered = m().metaEmpty.contains(m().lockedSeason);
    // The guard is taken when the viewer taps, not when the pane is built.
    auto premium = [this] { openPremiumFor(context(), _alive.guard(), m().title.title); };
    ui::Ref crown = premiumLine(cx, premium);
    if (episodes.empty() && !answered) {
      return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                        {crown, ui::Gap(14), skeletonRail(cx, 4)});
    }
    if (episodes.empty()) return invitation(cx, premium);
    ui::Refs parts{crown, ui::Gap(14)};
    if (seasonComingSoon(m().meta, m().lockedSeason)) parts.push_back(guideNote(cx, tr("This season is coming soon.")));
    std::vector<EpisodeCardFields> cards;
    const auto free = view().args.freeEpisode;
    for (std::size_t pos = 0; pos < episodes.size(); ++pos) {
      const EpisodeMeta& e = episodes[pos];
      EpisodeCardFields card{.index = static_cast<std::int64_t>(pos), .title = metaEpisodeTitle(e)};
      card.runtime = e.runtimeLabel();
      card.imageUrl = metaStillOf(e);
      card.locked = true;
      card.comingSoon = e.comingSoon;
      // The free episode is a pair of season and episode number. Only the card matching both
      // streams; the others lead to Premium.
      if (free && free->first == e.season && free->second == e.episode) {
        card.onTap = view().args.onStream;
      } else {
        card.onTap = premium;
      }
      cards.push_back(std::move(card));
    }
    parts.push_back(railOf(cx, "locked:" + std::to_string(m().lockedSeason), std::move(cards), std::nullopt));
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                      std::move(parts));
  }

  ui::Ref invitation(ui::Context& cx, std::function<void()> premium) {
    const AppColors& p = c(cx);
    const auto count = m().countLabel();
    const std::string detail = count ? trf("{0} · no episode details for this season yet.", {*count})
                                     : tr("No episode details for this season yet.");
    ui::Ref disc = ui::Box({.width = 40,
                            .height = 40,
                            .decoration = {.color = p.ring.withOpacity(0.16), .shape = ui::Shape::circle},
                            .alignment = ui::Alignment::center},
                           AppIcon(SectionIcons::crown, {.size = 20, .color = p.ring}));
    ui::Ref text = ui::Column(
        {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
        {ui::Text(tr("Streaming is included with Premium"), {.style = AppTypography::head(15, {.color = p.text})}),
         ui::Gap(4), ui::Text(detail, {.style = AppTypography::body(13, {.color = p.mutedText})})});
    return ui::Keyed(
        ui::Key("guide-invitation"),
        Tactile(
            {.onTap = std::move(premium), .scale = 0.955},
            ui::Box({.padding = ui::Insets::all(16),
                     .decoration = {.color = p.card, .radius = ui::Radius(16), .border = ui::Border::all(p.line, 1)}},
                    ui::Row({disc, ui::Gap(14), ui::Expanded(text)}))));
  }

  void play(const std::string& key, std::int64_t index) {
    // One start at a time: taps on other cards are dropped until the model clears its starting
    // key.
    if (m().startingKey) return;
    base::spawn(_model->play(key, index, view().args.onPlay));
  }
};

}  // namespace

double guideRailHeight(double textScale) { return 161.5 + (18.2 + 15.6) * textScale; }

std::unique_ptr<ui::StateBase> DesktopEpisodeGuide::createState() const {
  return std::make_unique<DesktopGuideState>();
}

}  // namespace bl
