/*
 * Supplies the texts, small views and background actions that the episode guides are put together
 * from. The title and still helpers are plain functions that walk down a chain of sources until
 * one has something to show. The view helpers take their colours from the context on each call and
 * hand every tap back to the caller through a callback. The actions start a task and return at
 * once; reportRefusal and openPremiumFor therefore take an alive guard along with the context.
 */
#include "features/content/episodes/guide_parts.h"

#include "core/api/premium_stream_api.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/liquid_menu.h"
#include "core/widgets/tactile.h"
#include "features/content/section_icons.h"
#include "features/player/launch/launch_services.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

std::string guideTrimmed(const std::optional<std::string>& s) { return s ? trimText(*s) : std::string(); }

std::string fileEpisodeTitle(const StreamEpisode& f, const std::optional<EpisodeMeta>& meta) {
  std::string t = guideTrimmed(meta && meta->title ? meta->title : f.title);
  if (!t.empty()) return t;
  // The label goes through displayEpisodeLabel first, while the name is shown exactly as it is.
  return !f.label.empty() ? displayEpisodeLabel(f.label) : f.name;
}

// A title of nothing but white space counts as missing, so episode 7 then reads "Episode 7" in the
// current language.
std::string metaEpisodeTitle(const EpisodeMeta& m) {
  std::string t = guideTrimmed(m.title);
  return t.empty() ? trf("Episode {0}", {std::to_string(m.episode)}) : t;
}

// An empty string counts as no picture at either step: an empty thumb gives way to the full still,
// and an empty still to nullopt. Callers can thus load whatever they get without testing for an
// empty address.
std::optional<std::string> metaStillOf(const EpisodeMeta& m) {
  if (!m.hasStill()) return std::nullopt;
  const auto& s = m.stillThumb && !m.stillThumb->empty() ? m.stillThumb : m.still;
  if (s && s->empty()) return std::nullopt;
  return s;
}

ui::Ref guideHeading(ui::Context& cx, const std::optional<std::string>& countLabel) {
  const AppColors& p = c(cx);
  ui::Refs parts{ui::Box({.width = 4, .height = 16, .decoration = {.color = p.ring, .radius = ui::Radius(2)}}),
                 ui::Gap(10),
                 ui::Text(tr("Seasons & Episodes"), {.style = AppTypography::head(18, {.color = p.text})})};
  if (countLabel) {
    parts.push_back(ui::Gap(10));
    // Flexible makes the count the part that shrinks: in a narrow window it is cut with an
    // ellipsis while the heading keeps its full width.
    parts.push_back(ui::Flexible(ui::Text(*countLabel, {.style = AppTypography::body(13, {.color = p.mutedText}),
                                                        .maxLines = 1,
                                                        .overflow = ui::TextOverflow::ellipsis})));
  }
  return ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, std::move(parts));
}

ui::Ref guideNote(ui::Context& cx, const std::string& text) {
  return ui::Padding({.vertical = 12}, ui::Text(text, {.style = AppTypography::prose(c(cx).mutedText, 14)}));
}

ui::Ref guideError(ui::Context& cx, std::function<void()> onRetry) {
  const AppColors& p = c(cx);
  ui::Ref retry = ui::Keyed(
      ui::Key("guide-retry"),
      Tactile({.onTap = std::move(onRetry)},
              ui::Box({.height = 36,
                       .padding = ui::Insets::symmetric(18, 0),
                       .decoration = {.color = p.card, .radius = ui::Radius(18), .border = ui::Border::all(p.line, 1)},
                       .alignment = ui::Alignment::center},
                      ui::Text(tr("Retry"), {.style = AppTypography::head(13, {.color = p.text})}))));
  // The message is the flexible part, so a long translation wraps and the Retry pill keeps its
  // size.
  return ui::Padding(
      {.vertical = 12},
      ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
              {ui::Flexible(ui::Text(tr("Couldn't load episodes."), {.style = AppTypography::prose(p.text, 14)})),
               ui::Gap(12), retry}));
}

ui::Ref premiumLine(ui::Context& cx, std::function<void()> onTap) {
  const AppColors& p = c(cx);
  return ui::Keyed(ui::Key("guide-premium"),
                   Tactile({.onTap = std::move(onTap), .scale = 0.985},
                           ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                                   {AppIcon(SectionIcons::crown, {.size = 16, .color = p.ring}), ui::Gap(8),
                                    ui::Text(tr("Streaming is included with Premium"),
                                             {.style = AppTypography::head(14, {.color = p.text})})})));
}

ui::Ref seasonDropdown(std::vector<std::pair<std::string, std::string>> options, std::string selected,
                       std::function<void(std::string)> onPick) {
  // The Builder gives the pill a context of its own, and open uses that context's rectangle as the
  // anchor of the menu.
  return ui::Builder([options = std::move(options), selected = std::move(selected),
                      onPick = std::move(onPick)](ui::Context& cx) -> ui::Ref {
    // Must come before front() below, which is undefined on an empty vector.
    if (options.empty()) return nullptr;
    const AppColors& p = c(cx);
    std::string label = options.front().second;
    for (const auto& [value, text] : options) {
      if (value == selected) {
        label = text;
        break;
      }
    }
    // Holds copies of the options and callback because a tap comes long after this build has
    // returned. The rectangle is read at the tap, so the menu opens where the pill is now, even if
    // the page has scrolled; without a rectangle nothing opens.
    auto open = [&cx, options, selected, onPick] {
      const auto anchor = cx.rect();
      if (!anchor) return;
      std::vector<MenuItem> items(options.begin(), options.end());
      // The lambda captures nothing and takes its data as parameters on purpose. A coroutine keeps
      // its parameters in its frame, but captures live in the closure, a temporary that is gone
      // once spawn's statement ends, while the task is still waiting for the menu.
      base::spawn([](ui::Context& cx, ui::Rect at, std::vector<MenuItem> items, std::string selected,
                     std::function<void(std::string)> onPick) -> base::Task<> {
        auto showing = showLiquidMenu(cx, at, std::move(items), selected);
        const auto picked = co_await showing;
        if (picked && *picked != selected) onPick(*picked);
      }(cx, *anchor, std::move(items), selected, onPick));
    };
    return ui::Keyed(
        ui::Key("season-dropdown"),
        Tactile(
            {.onTap = open},
            ui::Box({.height = 36,
                     .padding = ui::Insets::symmetric(14, 0),
                     .decoration = {.color = p.card, .radius = ui::Radius(18), .border = ui::Border::all(p.line, 1)},
                     .alignment = ui::Alignment::center},
                    ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                            {ui::Text(label, {.style = AppTypography::head(13, {.color = p.text})}), ui::Gap(6),
                             AppIcon(AppIcons::chevronDown, {.size = 14, .color = p.text})}))));
  });
}

void showWatchedSaveFailed(ui::Context& cx) {
  showAppSnackBar(cx, tr("Couldn't save that"),
                  {.detail = tr("Check your connection and try again."), .kind = AppSnackKind::error});
}

namespace {
// The context travels as a pointer and is touched only after the guard has been tested, since the
// view may close while the save is under way. A save that succeeds says nothing.
base::Task<> awaitRefusal(base::Task<bool> saving, ui::Context* cx, base::AliveGuard alive) {
  const bool ok = co_await saving;
  if (!ok && alive) showWatchedSaveFailed(*cx);
}
}  // namespace

// The guard has to belong to the same view as cx, because it is the only sign that the pointer may
// still be used. The save itself goes on even when that view closes.
void reportRefusal(base::Task<bool> saving, ui::Context& cx, base::AliveGuard alive) {
  base::spawn(awaitRefusal(std::move(saving), &cx, std::move(alive)));
}

// Context and guard go together into the LaunchView, so the launch code can tell whether the view
// is still there.
void openPremiumFor(ui::Context& cx, base::AliveGuard alive, std::string title) {
  base::spawn(LaunchHooks::openPremium(LaunchView(&cx, std::move(alive)), PremiumUnlock{.title = std::move(title)}));
}

}  // namespace bl
