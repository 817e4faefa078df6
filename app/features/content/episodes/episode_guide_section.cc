/*
 * Draws the compact episode guide of a series as one column: a heading with the count label, then
 * a body that fades over whenever its identity string changes. The state object hands the title to
 * a model, and each build reads the model afresh to choose between placeholders, an error with a
 * retry, a note, the locked rows and the premium rows. Taps go back into the model or into the
 * callbacks of the view's args, and the model's changes lead to the next build. The premium and
 * the locked body fill the same plain row record, so one function decides how a row looks, what it
 * reads out and whether it can be tapped.
 */
#include "features/content/episodes/episode_guide_section.h"

#include <algorithm>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/season_watched_button.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "core/widgets/watched_toggle.h"
#include "features/content/episodes/guide_parts.h"
#include "features/content/episodes/guide_state.h"
#include "features/home/data/continue_watching.h"
#include "features/home/data/playback_progress_sync.h"
#include "features/player/data/stream_option.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/progress.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// What one row shows, filled alike from a stream file or from episode metadata. Setting
// onToggleWatched adds the watched toggle; comingSoon overrides onTap, starting and enabled.
struct RowFields {
  std::int64_t number = 0;
  std::string title;
  std::optional<std::string> sub;
  bool comingSoon = false;
  std::optional<double> progress;
  bool starting = false;
  bool enabled = true;
  std::function<void()> onTap;
  bool done = false;
  std::function<void()> onToggleWatched;
};

// The clamp keeps a fraction outside 0 to 1 away from the ring: 1.2 draws as a full circle.
ui::Ref progressTick(const AppColors& p, double fraction) {
  return ui::Sized({.width = 22, .height = 22},
                   ui::CircularProgress({.value = std::clamp(fraction, 0.0, 1.0), .size = 20, .color = p.ring}));
}

ui::Ref episodeRow(ui::Context& cx, const RowFields& r, const std::string& key) {
  const AppColors& p = c(cx);
  ui::Refs text{ui::Text(r.title, {.style = AppTypography::head(14, {.color = r.comingSoon ? p.mutedText : p.text}),
                                   .maxLines = 1,
                                   .overflow = ui::TextOverflow::ellipsis})};
  if (r.comingSoon) text.push_back(ui::Text(tr("Coming soon"), {.style = AppTypography::body(12, {.color = p.ring})}));
  if (r.sub) text.push_back(ui::Text(*r.sub, {.style = AppTypography::body(12, {.color = p.mutedText})}));
  // The eye marks a done row that has no toggle; with a toggle, the toggle already carries that
  // state and play stays. Progress 0.4 on a row that is not done gives the ring. Progress 0.96 on
  // a done row gives play beside a toggle and the eye without one.
  ui::Ref mark;
  if (r.comingSoon) {
    mark = nullptr;
  } else if (r.starting) {
    mark = ui::CircularProgress({.size = 18, .color = p.text, .strokeWidth = 2});
  } else if (!r.done || r.onToggleWatched) {
    mark =
        !r.progress || r.done ? AppIcon(AppIcons::play, {.size = 18, .color = p.text}) : progressTick(p, *r.progress);
  } else {
    mark = AppIcon(AppIcons::eye, {.size = 18, .color = p.ring});
  }
  ui::Refs parts{ui::Sized({.width = 32}, ui::Text(std::to_string(r.number),
                                                   {.style = AppTypography::head(15, {.color = p.mutedText})})),
                 ui::Expanded(ui::Column(
                     {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min, .spacing = 2},
                     std::move(text)))};
  if (mark) parts.push_back(mark);
  if (r.onToggleWatched) {
    parts.push_back(ui::Gap(10));
    parts.push_back(WatchedToggle({.watched = r.done, .onTap = r.onToggleWatched, .bare = true}));
  }
  ui::Ref row = ui::Padding({.vertical = 10}, ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, std::move(parts)));
  if (r.comingSoon) {
    // One sentence instead of its texts, and not a button.
    const std::string said = trf("Episode {0}, {1}, coming soon", {std::to_string(r.number), r.title});
    // ExcludeSemantics keeps the row's own texts from being read after the sentence. Returning
    // before Tactile also means that an onTap set by the locked guide has no effect here.
    return ui::Keyed(ui::Key(key), ui::Semantics({.label = said}, ui::ExcludeSemantics(ui::Opacity(0.6, row))));
  }
  // The row keeps its button role but is reported as disabled and gets no tap handler. A watched
  // toggle inside it still has its own.
  if (!r.enabled)
    return ui::Keyed(ui::Key(key),
                     ui::Semantics({.role = ui::SemanticsRole::button, .flags = {.enabled = false}}, row));
  return ui::Keyed(ui::Key(key), Tactile({.onTap = r.onTap, .scale = 0.985}, row));
}

// selected is an index into labels; -1 matches no chip and leaves them all unlit.
ui::Ref seasonChips(ui::Context& cx, const std::vector<std::string>& labels, int selected,
                    const std::function<void(int)>& onSelect) {
  const AppColors& p = c(cx);
  ui::Refs chips;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const bool on = static_cast<int>(i) == selected;
    chips.push_back(ui::Keyed(
        ui::Key("season-chip-" + std::to_string(i)),
        Tactile(
            {.onTap = [onSelect, i] { onSelect(static_cast<int>(i)); }},
            ui::Box({.padding = ui::Insets::symmetric(14, 8),
                     .decoration = {.color = on ? p.text : p.card,
                                    .radius = ui::Radius(17),
                                    .border = ui::Border::all(on ? p.text : p.line, 1)}},
                    ui::Text(labels[i], {.style = AppTypography::head(13, {.color = on ? p.background : p.text})})))));
  }
  return ui::Padding({.bottom = 12}, ui::Wrap({.spacing = 8, .runSpacing = 8}, std::move(chips)));
}

// Keys count from 0, so six rows end at skeleton-row-5.
ui::Ref rowsSkeleton(int rows) {
  ui::Refs out;
  for (int i = 0; i < rows; ++i) {
    out.push_back(ui::Keyed(
        ui::Key("skeleton-row-" + std::to_string(i)),
        ui::Padding({.vertical = 10},
                    ui::Row({ui::make<Skeleton>(24, 16, 4), ui::Gap(8),
                             ui::Expanded(ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = 0.6}))}))));
  }
  return ui::Keyed(
      ui::Key("guide-rows-skeleton"),
      ui::make<SkeletonShimmer>(ui::Column(
          {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min}, std::move(out))));
}

class GuideSectionState : public GuideState<EpisodeGuideSection> {
 public:
  void initState() override {
    const ContentDetail& d = view().args.detail;
    // A film opens no guide, and build answers the absent model with an empty view.
    if (d.isFilm()) return;
    openGuide(
        {.contentId = d.contentId, .title = d.title, .seasonCount = d.seasonNumber, .episodeCount = d.episodeCount});
  }

  ui::Ref build(ui::Context& cx) override {
    if (!_model) return ui::Nothing();
    auto [identity, body] = bodyOf(cx);
    return ui::Keyed(ui::Key("detail-episode-guide"),
                     ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                                {guideHeading(cx, m().countLabel()), ui::Gap(14),
                                 ui::AnimatedSwitcher({.durationMs = 220}, ui::Keyed(ui::Key(identity), body))}));
  }

 private:
  // Pairs the body with a string of what should cause a fade: the view, the season and whether its
  // content has arrived. "premium:s1:0" turns into "premium:s1:1" when the files come in and fades
  // over. A changed watched mark or progress leaves the string alone, so the rows are redrawn in
  // place.
  std::pair<std::string, ui::Ref> bodyOf(ui::Context& cx) {
    // A view not yet set counts as loading.
    switch (m().view.value_or(GuideView::loading)) {
      case GuideView::loading:
        return {"loading",
                ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                           {ui::Row({ui::make<Skeleton>(84, 34, 17), ui::Gap(8), ui::make<Skeleton>(84, 34, 17),
                                     ui::Gap(8), ui::make<Skeleton>(84, 34, 17)}),
                            ui::Gap(12), rowsSkeleton(6)})};
      case GuideView::failed:
        return {"failed", guideError(cx, [this] { base::spawn(_model->openGuide()); })};
      case GuideView::empty:
        return {"empty", guideNote(cx, tr("This series has nothing to stream yet."))};
      case GuideView::locked: {
        // Metadata of any season counts as known, and so does a chosen season found to be empty,
        // so the placeholders also give way when there is nothing to list.
        const bool known = !m().meta.empty() || m().metaEmpty.contains(m().lockedSeason);
        return {"locked:" + std::to_string(m().lockedSeason) + ":" + (known ? "1" : "0"), locked(cx)};
      }
      case GuideView::premium:
        break;
    }
    return {"premium:" + m().seasonKey.value_or("") + ":" + (m().currentEpisodes() ? "1" : "0"), premium(cx)};
  }

  ui::Ref premium(ui::Context& cx) {
    ui::Refs parts;
    const auto variant = m().currentVariant();
    // The catalogue is dereferenced here, so the model must have set it by the time the view
    // becomes premium.
    const auto distinct = m().catalogue->distinctSeasons();
    if (distinct.size() > 1) {
      std::vector<std::string> labels;
      int selected = -1;
      for (std::size_t i = 0; i < distinct.size(); ++i) {
        labels.push_back(distinct[i].displayName());
        // A numbered season is compared by number, so its chip stays lit while another variant of
        // that season, with a different key, is open. Unnumbered entries have only their key to
        // compare. The first match wins.
        const bool match =
            distinct[i].season ? variant && variant->season == distinct[i].season : distinct[i].key == m().seasonKey;
        if (match && selected < 0) selected = static_cast<int>(i);
      }
      // The tap handler holds its own copy of the list, so its index still fits the chips as drawn
      // if the catalogue is replaced before the tap.
      parts.push_back(seasonChips(cx, labels, selected, [this, distinct](int i) {
        _model->pickSeason(distinct[static_cast<std::size_t>(i)]);
      }));
    }
    const auto* files = m().currentEpisodes();
    // Tested before the files, because a failed season without files would otherwise show
    // placeholders and offer no retry. The first condition matters too: two unset optionals
    // compare equal and would show an error when nothing has failed.
    if (m().failedSeasonKey && m().failedSeasonKey == m().seasonKey) {
      parts.push_back(guideError(cx, [this] { _model->retrySeason(); }));
    } else if (!files) {
      // An episode count of 40 gives 10 placeholder rows, 0 gives 1 and an unknown count gives 6.
      // Clamping in 64 bits comes before the narrowing to int.
      const std::int64_t n = variant && variant->episodeCount ? *variant->episodeCount : 6;
      parts.push_back(rowsSkeleton(static_cast<int>(std::clamp<std::int64_t>(n, 1, 10))));
    } else if (files->empty()) {
      parts.push_back(guideNote(cx, tr("This season has no episodes to stream yet.")));
    } else {
      premiumRows(cx, *files, parts);
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                      std::move(parts));
  }

  // Expects seasonKey to be set and files to be that season's list, since the indices in the
  // model's rows point into it.
  void premiumRows(ui::Context& cx, const std::vector<StreamEpisode>& files, ui::Refs& parts) {
    const std::string key = *m().seasonKey;
    const auto variant = m().currentVariant();
    const bool signedIn = PlaybackProgressSync::instance().account().has_value();
    // Extras get no season button, while a season whose variant is not found still does.
    if (signedIn && !(variant && variant->extras)) parts.push_back(seasonWatchedRow(cx, key));
    const auto rows = m().rows();
    // More rows than files means that at least one coming-soon episode stands among them, which
    // the file numbering is told about.
    const bool hasSoon = rows.size() > files.size();
    for (std::size_t pos = 0; pos < rows.size(); ++pos) {
      RowFields r;
      if (rows[pos].soon) {
        const EpisodeMeta& soon = *rows[pos].soon;
        // The fields not named here keep their defaults, so this row has neither a tap nor a
        // toggle. With no file index to use, its key takes the episode number.
        r = {.number = soon.episode, .title = metaEpisodeTitle(soon), .sub = soon.runtimeLabel(), .comingSoon = true};
        parts.push_back(episodeRow(cx, r, "episode-soon-" + std::to_string(soon.episode)));
        continue;
      }
      // The index counts files, not rows. With a coming-soon row in front, the first file sits at
      // pos 1 but has index 0, and index 0 is what playing, progress and marks go by.
      const std::size_t i = *rows[pos].index;
      const auto index = static_cast<std::int64_t>(i);
      const StreamEpisode& f = files[i];
      const auto meta = m().metaFor(i);
      r.number = m().fileNumber(i, hasSoon).value_or(index + 1);
      r.title = fileEpisodeTitle(f, meta);
      if (r.title.empty()) r.title = trf("Episode {0}", {std::to_string(r.number)});
      r.sub = meta ? meta->runtimeLabel() : std::nullopt;
      // The file size stands in when no runtime is known, and a size of 0 leaves the line out.
      if (!r.sub && f.sizeBytes > 0) r.sub = formatSize(f.sizeBytes);
      r.progress = m().progressFor(key, index, f.label);
      r.done = m().isDone(key, index, f.label);
      r.starting = m().startingKey == startingKeyOf(key, index);
      // One starting episode disables every file row, while the spinner shows on the row whose key
      // matches.
      r.enabled = !m().startingKey;
      r.onTap = [this, key, index] { base::spawn(_model->play(key, index, view().args.onPlay)); };
      if (signedIn) {
        const bool watched = m().isWatched(key, index, f.label);
        // Flips the mark, not the done state: an unmarked episode at 96 % looks done, yet its
        // toggle saves it as watched.
        r.onToggleWatched = [this, key, index, label = f.label, watched] { saveEpisode(key, index, label, !watched); };
      }
      parts.push_back(episodeRow(cx, r, "episode-row-" + std::to_string(i)));
    }
  }

  ui::Ref seasonWatchedRow(ui::Context& cx, const std::string& key) {
    const AppColors& p = c(cx);
    const auto episodes = m().seasonEpisodes();
    std::size_t count = 0;
    for (const GuideEpisode& e : episodes) count += m().isWatched(key, e.index, e.label) ? 1 : 0;
    // Marks alone are counted, not progress. Without the check for an empty list, 0 of 0 would
    // read as a fully watched season.
    const bool all = !episodes.empty() && count == episodes.size();
    std::function<void()> tap;
    // The button has no tap while a season save runs. With 2 of 3 marked, a tap asks for watched
    // on the whole list; with 3 of 3 it asks for the marks to be cleared.
    if (!m().savingSeason) tap = [this, key, episodes, all] { saveSeason(key, episodes, !all); };
    // At a count of 0 the text is empty but still expanded, which keeps the button at the end of
    // the row.
    const std::string label = count == 0
                                  ? std::string()
                                  : trf("{0} of {1} watched", {std::to_string(count), std::to_string(episodes.size())});
    return ui::Padding(
        {.bottom = 8},
        ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                {ui::Expanded(ui::Text(label, {.style = AppTypography::body(13, {.color = p.mutedText})})),
                 ui::Keyed(ui::Key("season-watched"), SeasonWatchedButton({.watched = all, .onTap = tap}))}));
  }

  ui::Ref locked(ui::Context& cx) {
    auto premium = [this] { openPremiumFor(context(), _alive.guard(), m().title.title); };
    ui::Refs parts{premiumLine(cx, premium), ui::Gap(12)};
    if (m().title.seasonCount > 1) {
      std::vector<std::string> labels;
      for (int s = 1; s <= m().title.seasonCount; ++s) labels.push_back(trf("Season {0}", {std::to_string(s)}));
      // Chips count from 0 and seasons from 1: season 2 lights chip 1, and tapping chip 2 picks
      // season 3.
      parts.push_back(
          seasonChips(cx, labels, m().lockedSeason - 1, [this](int i) { _model->pickLockedSeason(i + 1); }));
    }
    const auto episodes = m().lockedEpisodes();
    // Rows come first if there are any. An empty list is then either a season found to have no
    // details, which gets a note, or one still being read, which gets placeholders.
    if (!episodes.empty()) {
      if (seasonComingSoon(m().meta, m().lockedSeason))
        parts.push_back(guideNote(cx, tr("This season is coming soon.")));
      const auto free = view().args.freeEpisode;
      for (const EpisodeMeta& e : episodes) {
        RowFields r{
            .number = e.episode, .title = metaEpisodeTitle(e), .sub = e.runtimeLabel(), .comingSoon = e.comingSoon};
        // Season and episode must both match, so (1, 1) frees the first episode of season 1 and
        // not that of season 2. With no free episode given, the rows lead to Premium.
        const bool isFree = free && free->first == e.season && free->second == e.episode;
        r.onTap = isFree ? view().args.onStream : std::function<void()>(premium);
        parts.push_back(episodeRow(cx, r, "locked-row-" + std::to_string(e.episode)));
      }
    } else if (m().metaEmpty.contains(m().lockedSeason)) {
      parts.push_back(guideNote(cx, tr("No episode details for this season yet.")));
    } else {
      parts.push_back(rowsSkeleton(6));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                      std::move(parts));
  }
};

}  // namespace

std::unique_ptr<ui::StateBase> EpisodeGuideSection::createState() const {
  return std::make_unique<GuideSectionState>();
}

}  // namespace bl
