/*
 * Builds the pieces of the ranking screen from the values handed to it. The views keep no state:
 * each builder captures copies of its arguments, so it can run again after the caller's data is
 * gone. The pair is made of two title tiles and reports a pick through its callback, while the
 * round's progress is the plain bar with a goal of twelve. Colours are looked up while building,
 * from the context of the place where the view stands.
 */
#include "features/games/rank/rank_views.h"

#include <algorithm>
#include <cctype>

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/image/image_provider.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/progress.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl::rank {

// "feel_good" becomes "Feel good"; an empty key stays empty, and the check keeps out[0] from being
// touched then. The cast is needed because toupper is undefined for a negative char.
std::string themeLabel(const std::string& key) {
  std::string out = key;
  std::replace_if(out.begin(), out.end(), [](char ch) { return ch == '_' || ch == '-'; }, ' ');
  if (!out.empty()) out[0] = char(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

ui::Ref TitleTile(const RankItem& item, double paintedWidth, bool chosen) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    // An unchosen tile still has its border, only fully transparent, so choosing changes the
    // colour and not the layout.
    const ui::Color edge = chosen ? c.brand : ui::Color(0x00000000);
    ui::Ref poster = ui::Stack(
        {ui::PositionedFill(ui::ClipRRect(
             12, ui::Image(cdnProvider(item.poster, CdnBucket::w320, paintedWidth), {.fit = ui::BoxFit::cover}))),
         ui::PositionedFill(ui::Box({.decoration = {.radius = 12, .border = ui::Border::all(edge, 3)}}))});
    // The poster is left out of semantics because the title under it already says the same.
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                      {ui::ExcludeSemantics(ui::AspectRatio(2.0 / 3, poster)), ui::Gap(10),
                       ui::Text(item.title, {.style = AppTypography::head(15, {.color = c.text, .weight = 600}),
                                             .maxLines = 2,
                                             .overflow = ui::TextOverflow::ellipsis})});
  });
}

ui::Ref PairView(const std::pair<RankItem, RankItem>& pair, std::optional<std::int64_t> chosenId, bool choosing,
                 std::function<void(bool left)> onPick) {
  return ui::LayoutBuilder([=](ui::Context&, const ui::Constraints& box) {
    // A box 1280 wide gives a gap of 24 and (672 - 24) / 2 = 324, cut to 320 a column; a box 400
    // wide gives a gap of 12 and columns of 194.
    const double gap = box.maxWidth >= 640 ? 24 : 12;
    const double column = std::min(320.0, (std::min(box.maxWidth, 672.0) - gap) / 2);
    auto side = [&](const RankItem& item, bool left) {
      // An empty chosenId equals no id, so neither side is framed before a pick.
      const bool chosen = chosenId == item.contentId;
      // While a choice is being handled the tile gets an empty handler, so another tap does not
      // reach onPick.
      return ui::Sized({.width = column},
                       Tactile({.onTap = choosing ? std::function<void()>() : [onPick, left] { onPick(left); },
                                .semanticLabel = trf("I like {0} more", {item.title})},
                               TitleTile(item, column, chosen), ui::Key(left ? "rank-left" : "rank-right")));
    };
    return ui::Row({.mainAxis = ui::MainAxisAlignment::center, .crossAxis = ui::CrossAxisAlignment::start,
                    .spacing = gap},
                   {side(pair.first, true), side(pair.second, false)});
  });
}

ui::Ref MarkProgress(std::int64_t done, std::int64_t goal) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    // Divided as doubles, since whole numbers would give 0 until the goal: 3 of 12 is 0.25. Going
    // past the goal stays at 1. The goal must not be 0.
    const double value = std::clamp(double(done) / double(goal), 0.0, 1.0);
    return ui::LinearProgress({.value = value, .color = c.brand, .track = c.brand.withOpacity(0.16)});
  });
}

ui::Ref RoundProgress(std::int64_t asked) {
  return ui::Builder([=](ui::Context& cx) {
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .spacing = 6},
                      {MarkProgress(asked, 12), ui::Text(trf("{0} picked", {asked}),
                                                         {.style = AppTypography::body(12, {.color = AppColors::of(cx).mutedText})})});
  });
}

ui::Ref RankingList(const std::vector<RankedItem>& items) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs rows;
    for (std::size_t i = 0; i < items.size(); ++i) {
      const RankedItem& item = items[i];
      // Number and title are merged into one spoken entry. The number is the place in the list,
      // and its fixed width keeps the posters in line from "9." to "10.".
      rows.push_back(ui::MergeSemantics(ui::Row(
          {.spacing = 12},
          {ui::Sized({.width = 28}, ui::Text(std::to_string(i + 1) + ".",
                                             {.style = AppTypography::head(16, {.color = c.brand, .weight = 700})})),
           ui::Sized({.width = 40, .height = 60},
                     ui::ExcludeSemantics(ui::ClipRRect(
                         6, ui::Image(cdnProvider(item.poster, CdnBucket::w160, 40), {.fit = ui::BoxFit::cover})))),
           ui::Expanded(ui::Text(item.title, {.style = AppTypography::body(15, {.color = c.text}),
                                              .maxLines = 1,
                                              .overflow = ui::TextOverflow::ellipsis}))})));
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .spacing = 10}, std::move(rows));
  });
}

}  // namespace bl::rank
