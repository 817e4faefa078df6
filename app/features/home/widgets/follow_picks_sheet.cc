/*
 * Draws the sheet from two pieces of state, the picked ids and the busy flag. Tiles call toggle,
 * the footer's two buttons call finish, and both change the state through setState, so the marks,
 * the count and the button's label follow from the next build. finish sends the ids, waits for the
 * answer and pops the sheet with the outcome. build chooses between a dialog as tall as its
 * content and a bottom sheet of fixed height, with the same header, grid and footer in each.
 */
#include "features/home/widgets/follow_picks_sheet.h"

#include <algorithm>
#include <cmath>

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/tactile.h"
#include "features/shell/app_sheet.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {
namespace {

constexpr double kSpacing = 12;

ui::Ref tile(ui::Context& cx, const FollowChoice& choice, double width, bool picked, std::function<void()> onTap) {
  const AppColors& p = c(cx);
  // The poster is requested in device pixels: a tile 101 wide at a ratio of 2 asks for 202.
  const double pixels = std::round(width * ui::MediaQuery::of(cx).devicePixelRatio);
  // A copy, because the error builder below may run after this call has returned.
  const std::string title = choice.title;
  ui::Refs layers = {ui::ColoredBox(p.card),
                     ui::Image(cdnProvider(choice.poster, CdnBucket::w320, pixels),
                               {.fit = ui::BoxFit::cover, .error = [title](ui::Context& cx, const std::string&) {
                                  return ui::Padding(
                                      {.all = 8}, ui::Center(ui::Text(
                                                      title, {.style = AppTypography::body(12, {.color = c(cx).onCard}),
                                                              .maxLines = 3,
                                                              .align = ui::TextAlign::center,
                                                              .overflow = ui::TextOverflow::ellipsis})));
                                }})};
  if (picked) {
    // The ring has the same radius of 12 as the tile's clip, so it follows the rounded corners
    // instead of being cut by them.
    layers.push_back(ui::DecoratedBox({.radius = ui::Radius(12), .border = ui::Border::all(p.ring, 3)}));
    layers.push_back(ui::Positioned(
        {.top = 6, .right = 6}, ui::Box({.width = 24,
                                         .height = 24,
                                         .decoration = {.color = p.ring, .shape = ui::Shape::circle},
                                         .alignment = ui::Alignment::center},
                                        AppIcon(AppIcons::check, {.size = 15, .stroke = 2.4, .color = p.onPrimary}))));
  }
  // The title is the tile's label even when the poster loads and no text is drawn. Tiles are 2:3,
  // so one 120 wide is 180 high.
  return Tactile({.onTap = std::move(onTap), .semanticLabel = title, .selected = picked},
                 ui::Sized({.width = width, .height = width * 3 / 2},
                           ui::ClipRRect(ui::Radius(12), ui::Stack({.fit = ui::StackFit::expand}, std::move(layers)))),
                 ui::Key("follow-" + std::to_string(choice.contentId)));
}

}  // namespace

// The larger limit is tested first; the other way round a width of 800 would stop at 480 and get 4
// columns.
int FollowPicksSheet::columnsFor(double width) { return width >= 720 ? 6 : width >= 480 ? 4 : 3; }

std::unique_ptr<ui::StateBase> FollowPicksSheet::createState() const {
  return std::make_unique<FollowPicksSheetState>();
}

void FollowPicksSheetState::initState() {
  // Reported from here and not from build, which runs again with every pick.
  if (view().o.shown) view().o.shown();
}

// Dropping a pick keeps the order of the rest: {1, 2, 3} without 2 is {1, 3}, and picking 4 then
// gives {1, 3, 4}. At the limit a new id is ignored until a pick is dropped.
void FollowPicksSheetState::toggle(std::int64_t id) {
  setState([&] {
    if (auto at = std::find(_picked.begin(), _picked.end(), id); at != _picked.end()) {
      _picked.erase(at);
    } else if (_picked.size() < FollowPicksSheet::kMaxPicks) {
      _picked.push_back(id);
    }
  });
}

void FollowPicksSheetState::finish(std::vector<std::int64_t> ids) {
  // Follow and Skip both end here, so the first press wins and one answer is sent. The ids come by
  // value, so tiles tapped during the wait do not change it.
  if (_busy) return;
  setState([&] { _busy = true; });
  // The state may be gone when the answer arrives, so the task carries a guard. It is tested
  // before mounted(), which already needs a living state.
  base::spawn(base::launch([this, ids, alive = _alive.guard()]() -> base::Task<> {
    FollowOutcome outcome;
    try {
      auto answering = view().o.done(ids);
      outcome = co_await answering;
    } catch (const std::exception&) {
      outcome.reset();
    }
    // Busy stays set: the sheet is closing.
    if (alive && mounted()) ui::Navigator::of(context()).pop(outcome);
  }));
}

ui::Ref FollowPicksSheetState::grid(ui::Context& cx, double width) {
  const int columns = FollowPicksSheet::columnsFor(width);
  // 40 is the padding of 20 on either side, and the gaps number one fewer than the columns. At a
  // width of 480: 4 columns, (480 - 40 - 36) / 4 = 101 each.
  const double w = (width - 40 - (columns - 1) * kSpacing) / columns;
  ui::Refs tiles;
  for (const FollowChoice& choice : view().o.choices) {
    const std::int64_t id = choice.contentId;
    const bool picked = std::find(_picked.begin(), _picked.end(), id) != _picked.end();
    tiles.push_back(tile(cx, choice, w, picked, [this, id] { toggle(id); }));
  }
  return ui::Padding({.horizontal = 20}, ui::Wrap({.spacing = kSpacing, .runSpacing = kSpacing}, std::move(tiles)));
}

ui::Ref FollowPicksSheetState::footer(ui::Context& cx) {
  const AppColors& p = c(cx);
  const int n = static_cast<int>(_picked.size());
  const bool enabled = n >= 1 && !_busy;
  // Skip needs no pick and keeps its handler while busy, where finish turns the press away.
  ui::Ref skip = Tactile({.onTap = [this] { finish({}); }},
                         ui::Padding({.horizontal = 6, .vertical = 10},
                                     ui::Text(tr("Skip"), {.style = AppTypography::head(15, {.color = p.mutedText})})),
                         ui::Key("follow-skip"));
  ui::Ref count = ui::Text(trf("{0} of {1}", {n, static_cast<int>(FollowPicksSheet::kMaxPicks)}),
                           {.style = AppTypography::body(13, {.color = p.mutedText}),
                            .maxLines = 1,
                            .softWrap = false,
                            .overflow = ui::TextOverflow::fade});
  ui::Ref label = _busy ? Spinner(16, p.onPrimary)
                        : ui::Text(n >= 1 ? trf("Follow {0}", {n}) : tr("Pick a series"),
                                   {.style = AppTypography::head(15, {.color = enabled ? p.onPrimary : p.mutedText})});
  // Left empty with no pick or while busy, so the button then has no action.
  std::function<void()> follow;
  if (enabled) follow = [this] { finish(_picked); };
  // While busy the button is not enabled but keeps the primary colour, since the spinner is drawn
  // in the colour meant to lie on it.
  ui::Ref button = Tactile({.onTap = follow},
                           ui::Box({.height = 44,
                                    .padding = ui::Insets::symmetric(22, 0),
                                    .decoration = {.color = enabled || _busy ? p.primary : p.muted, .radius = 999},
                                    .alignment = ui::Alignment::center},
                                   label),
                           ui::Key("follow-done"));
  // The count takes the width left between the buttons, so in a narrow sheet it is the count that
  // fades and not a button that is squeezed.
  return ui::Padding({.horizontal = 20, .top = 14, .bottom = 18},
                     ui::Row({skip, ui::Gap(12), ui::Expanded(ui::ClipRect(count)), ui::Gap(12), button}));
}

ui::Ref FollowPicksSheetState::build(ui::Context& cx) {
  const AppColors& p = c(cx);
  const bool dialog = AppSheet::isDialog(cx);
  ui::Ref header = ui::Padding(
      {.horizontal = 20, .top = dialog ? 26.0 : 22.0, .bottom = 16},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                 {ui::Keyed(ui::Key("follow-heading"),
                            ui::Semantics({.role = ui::SemanticsRole::heading},
                                          ui::Text(tr("Follow 3 series"),
                                                   {.style = AppTypography::head(22, {.color = p.onSheet})}))),
                  ui::Gap(6),
                  ui::Text(tr("We'll tell you the moment a new episode lands."),
                           {.style = AppTypography::body(14, {.color = p.mutedText})})}));
  // The columns depend on the width the sheet really gets, which in a dialog is not the window's,
  // so the grid is built once the constraints are known.
  ui::Ref body = ui::LayoutBuilder([this, dialog](ui::Context& cx, const ui::Constraints& k) {
    return ui::ScrollView({.shrinkWrap = dialog}, grid(cx, k.maxWidth));
  });
  const ui::Decoration surface{.color = p.sheet, .radius = sheetRadius(cx), .border = ui::Border::all(p.line, 1)};
  // The dialog shrinks to its content, and Flexible caps the list so that a long one scrolls
  // between header and footer.
  if (dialog)
    return ui::Box({.decoration = surface, .clip = true},
                   ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                              {header, ui::Flexible(body), footer(cx)}));
  // In a window 900 high this is 828; the list expands to fill what header and footer leave.
  const double height = 0.92 * ui::MediaQuery::of(cx).size.height;
  return ui::Keyed(ui::Key("follow-bottom-sheet"), ui::Box({.height = height, .decoration = surface, .clip = true},
                                                           ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                                                      {header, ui::Expanded(body), footer(cx)})));
}

}  // namespace bl
