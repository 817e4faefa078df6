/*
 * Builds the card of one list and the row about its owner, both as builders that read the theme
 * colours and the pixel ratio when they run. A card stacks a collage over its texts; the collage
 * fans two to five posters by the geometry of fanSlot, and falls back to one wide poster or an
 * initial. The progress row appears when listProgressPercent yields a value, and that same
 * function supplies the number shown. No state lives here: taps and votes leave through the
 * callbacks passed in, or through openUserProfile and its slot.
 */
#include "features/collection/widgets/list_card.h"

#include <algorithm>
#include <cmath>

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/later_subsystems.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/text.h"

namespace bl {

base::Slot<void(ui::Context&, const std::string&, const std::string&, const std::optional<std::string>&)>
    CollectionLinks::openUserProfile{"CollectionLinks.openUserProfile"};

// Trimming comes first so that the "@" test sees the name's real first character: " @ana " becomes
// "@ana", then "ana". One "@" goes, so "@@ana" reaches the slot as "@ana", and a lone "@" ends up
// empty and opens nothing. The display name and the picture pass through unchanged.
void openUserProfile(ui::Context& cx, const std::string& displayName, const std::string& username,
                     const std::optional<std::string>& avatarUrl) {
  std::string handle = trimText(username);
  if (startsWith(handle, "@")) handle.erase(0, 1);
  if (handle.empty()) return;
  CollectionLinks::openUserProfile(cx, displayName, handle, avatarUrl);
}

// Neighbours stand 0.58 of a poster apart, so n of them span 0.58 * (n - 1) + 1 widths, and the
// width is chosen to make that 92 % of the collage. For n = 5 that is 92 / 3.32 = 27.7 %; for four
// or fewer the cap of 30 holds. The cap also bounds the height: fanPoster is 1.5 times as tall as
// wide, so 30 % gives 45 % of the collage's width, within the 50 % its 2:1 box offers.
FanSlot fanSlot(int i, int n) {
  const double w = std::min(92.0 / (0.58 * (n - 1) + 1), 30.0);
  const double step = 0.58 * w;
  // Half of what the fan leaves free, which centres it: 4 for five posters, (100 - 47.4) / 2 =
  // 26.3 for two.
  const double start = (100 - ((n - 1) * step + w)) / 2;
  // The turn counts from the middle of the fan, so five posters run from -2.8 to 2.8 degrees with
  // the third upright. Dividing by 2.0 keeps the half step of an even n: two posters turn by -0.7
  // and 0.7.
  return {.widthPercent = w, .leftPercent = i * step + start, .degrees = (i - (n - 1) / 2.0) * 1.4};
}

std::optional<int> listProgressPercent(const ListItem& item) {
  // A count of zero is still a count and gives 0, whereas a missing one gives no value. The test
  // on itemCount also keeps a zero divisor out of the next line.
  if (!item.watchedCount || item.itemCount <= 0) return std::nullopt;
  const double share = static_cast<double>(*item.watchedCount) / static_cast<double>(item.itemCount) * 100;
  // Rounds to the nearest whole, so 2 of 3 gives 67. The clamp covers a count out of step with the
  // list: 12 watched of 10 makes 120 and comes out as 100.
  return std::clamp(static_cast<int>(std::lround(share)), 0, 100);
}

namespace {

ui::Ref initialBadge(const AppColors& p, const std::string& name, double size, double font) {
  return ui::Box({.width = size, .height = size, .decoration = {.color = p.muted, .shape = ui::Shape::circle}},
                 ui::Center(ui::Text(initialLetter(name),
                                     {.style = AppTypography::head(font, {.color = p.mutedText, .weight = 700})})));
}

ui::Ref fanPoster(const AppColors& p, const std::string& url, double width, double dpr) {
  // The width in device pixels picks the picture size: 120 logical pixels at a ratio of 3 ask for
  // 360.
  const double px = std::round(dpr * width);
  return ui::Box({.width = width,
                  .height = width * 1.5,
                  .decoration = {.color = p.muted,
                                 .radius = ui::Radius::top(4),
                                 .border = ui::Border::all(p.line, 1),
                                 .shadows = {{.color = ui::Color(0x59000000), .offset = {0, 4}, .blur = 10}}},
                  .clip = true},
                 ui::Image(cdnProvider(url, CdnBuckets::forPixels(px), px), {.fit = ui::BoxFit::cover}));
}

ui::Ref collage(const ListItem& item) {
  return ui::Builder([item](ui::Context& cx) {
    const AppColors& p = c(cx);
    std::vector<std::string> posters = item.posterUrls();
    // Cut before the fan is laid out, as fanSlot sizes the posters by how many there are.
    if (posters.size() > 5) posters.resize(5);
    const double dpr = ui::MediaQuery::of(cx).devicePixelRatio;
    ui::Ref inside;
    if (posters.empty()) {
      inside = ui::Center(initialBadge(p, item.name, 56, 22));
    } else if (posters.size() == 1) {
      // The collage's own width isn't known in this branch, so the screen's width stands in for it
      // when the picture size is picked.
      const double px = ui::MediaQuery::of(cx).size.width * dpr;
      // The 2:1 box crops an upright poster hard; aligning to the top keeps its upper part in
      // view.
      inside = ui::Image(cdnProvider(posters[0], CdnBuckets::forPixels(px), px),
                         {.fit = ui::BoxFit::cover, .alignment = ui::Alignment::topCenter});
    } else {
      // The slots are percentages, so the fan needs the width the collage is really given, and the
      // posters' pixel sizes follow from it.
      inside = ui::LayoutBuilder([posters, &p, dpr](ui::Context&, const ui::Constraints& k) {
        const double W = k.maxWidth;
        const int n = static_cast<int>(posters.size());
        ui::Refs layers;
        for (int i = 0; i < n; ++i) {
          const FanSlot s = fanSlot(i, n);
          const double width = s.widthPercent / 100 * W;
          // Turning about the bottom centre keeps that point on the collage's lower edge; a turn
          // about the middle would swing the feet of the outer posters sideways.
          layers.push_back(ui::Positioned(
              {.left = s.leftPercent / 100 * W, .bottom = 0},
              ui::Transform({.rotation = s.degrees * M_PI / 180, .alignment = ui::Alignment::bottomCenter},
                            fanPoster(p, posters[static_cast<std::size_t>(i)], width, dpr))));
        }
        return ui::Stack({.fit = ui::StackFit::expand}, std::move(layers));
      });
    }
    return ui::AspectRatio(2, ui::Box({.decoration = {.color = p.muted.withOpacity(0.35)}, .clip = true}, inside));
  });
}

// Line breaks and runs of blanks collapse before the trim. A text of blanks alone ends up empty,
// which ListCard uses to leave the description out.
std::string oneLine(const std::string& text) {
  static const Pattern runs("\\s+");
  return trimText(runs.replaceAll(text, " "));
}

// Needs an item for which listProgressPercent has a value: both dereferences rely on it, and
// ListCard tests for it first. The text shows the raw counts, so 12 of 10 reads "12/10 watched"
// beside 100%, while the bar can't outgrow its track.
ui::Ref progressRow(const AppColors& p, const ListItem& item) {
  const int percent = *listProgressPercent(item);
  const ui::TextStyle st = AppTypography::prose(p.mutedText, 12);
  return ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::stretch},
      {ui::Row({ui::Text(std::to_string(*item.watchedCount) + "/" + std::to_string(item.itemCount) + " watched",
                         {.style = st}),
                ui::Spacer(), ui::Text(std::to_string(percent) + "%", {.style = st})}),
       ui::Gap(6),
       ui::ClipRRect(ui::Radius(2), ui::Box({.height = 3, .decoration = {.color = p.muted}},
                                            ui::FractionallySized({.widthFactor = percent / 100.0,
                                                                   .alignment = ui::Alignment::centerLeft},
                                                                  ui::ColoredBox(p.ring))))});
}

ui::Ref voteButton(const AppColors& p, bool up, bool active, std::function<void()> tap) {
  const ui::Color on = up ? p.ring : p.danger;
  return Tactile(
      {.onTap = std::move(tap),
       .scale = 0.88,
       .semanticLabel = up ? tr("Vote up") : tr("Vote down"),
       .semanticRole = ui::SemanticsRole::toggleButton,
       .toggled = active},
      ui::Box({.width = 28, .height = 28},
              ui::Center(AppIcon(up ? AppIcons::chevronUp : AppIcons::chevronDown,
                                 {.size = 15, .stroke = active ? 2.6 : 1.8, .color = active ? on : p.mutedText}))),
      ui::Key(up ? "vote-up" : "vote-down"));
}

// Keeps no vote of its own; it shows the one it is given and reports the wanted one. Tapping the
// lit arrow takes the vote back: with vote 1, up sends 0 and down sends -1. The score stays as
// passed until the caller rebuilds the row.
ui::Ref voteControl(const AppColors& p, std::int64_t score, int vote, std::function<void(int)> onVote) {
  const ui::Color scoreColor = vote == 1 ? p.ring : vote == -1 ? p.danger : p.text;
  return ui::Box(
      {.padding = ui::Insets::symmetric(2, 0),
       .decoration = {.color = p.card, .radius = 999, .border = ui::Border::all(p.line, 1)}},
      ui::Row({.mainAxisSize = ui::MainAxisSize::min},
              {voteButton(p, true, vote == 1, [onVote, vote] { onVote(vote == 1 ? 0 : 1); }),
               ui::Semantics({.label = trf("Score {0}", {score})},
                             ui::Text(std::to_string(score),
                                      {.style = AppTypography::body(12, {.color = scoreColor, .weight = 600})})),
               voteButton(p, false, vote == -1, [onVote, vote] { onVote(vote == -1 ? 0 : -1); })}));
}

// The badge doubles as the avatar of an owner without a picture; both are 24 wide, so the name
// beside them starts at the same place.
ui::Ref ownerAvatar(const AppColors& p, const ListItem& item, double dpr) {
  ui::Ref initial = initialBadge(p, item.displayName(), 24, 11);
  if (!item.ownerImage) return initial;
  const double px = std::round(dpr * 24);
  return ui::ClipOval(
      ui::Box({.width = 24, .height = 24, .decoration = {.color = p.muted}},
              ui::Image(cdnProvider(*item.ownerImage, CdnBuckets::forPixels(px), px), {.fit = ui::BoxFit::cover})));
}

}  // namespace

ui::Ref ListCard(ListItem item, std::function<void()> onTap) {
  return ui::Builder([item, onTap](ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Refs text = {ui::Text(item.name, {.style = AppTypography::head(16, {.color = p.text, .weight = 600}),
                                          .maxLines = 2,
                                          .overflow = ui::TextOverflow::ellipsis})};
    if (item.description)
      if (std::string d = oneLine(*item.description); !d.empty())
        text.push_back(ui::Padding({.top = 4}, ui::Text(d, {.style = AppTypography::prose(p.mutedText, 13),
                                                            .maxLines = 3,
                                                            .overflow = ui::TextOverflow::ellipsis})));
    text.push_back(ui::Padding({.top = 6}, ui::Text(item.metaLine(), {.style = AppTypography::prose(p.mutedText, 12),
                                                                      .maxLines = 1,
                                                                      .overflow = ui::TextOverflow::ellipsis})));
    // The same test progressRow depends on; without it an empty value would be dereferenced.
    if (listProgressPercent(item)) text.push_back(ui::Padding({.top = 8}, progressRow(p, item)));
    // Clipping rounds the collage's upper corners with the card's radius of 16.
    ui::Ref card = ui::Box(
        {.decoration = {.color = p.card, .radius = 16, .border = ui::Border::all(p.line, 1)}, .clip = true},
        ui::Column(
            {.crossAxis = ui::CrossAxisAlignment::stretch},
            {collage(item), ui::Box({.height = 1, .decoration = {.color = p.line}}),
             ui::Padding({.all = 14}, ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(text)))}));
    // The id in the key keeps two lists of the same name apart.
    return Tactile({.onTap = onTap, .scale = 0.99, .semanticLabel = item.name + ", " + item.metaLine()}, card,
                   ui::Key("list-card-" + std::to_string(item.id)));
  });
}

ui::Ref ListOwnerRow(ListItem item, std::function<void(int)> onVote) {
  return ui::Builder([item, onVote](ui::Context& cx) {
    const AppColors& p = c(cx);
    const double dpr = ui::MediaQuery::of(cx).devicePixelRatio;
    const std::string name = item.displayName();
    ui::Ref owner = Tactile(
        {.onTap = [&cx, item, name] { openUserProfile(cx, name, item.owner, item.ownerImage); },
         .scale = 0.96,
         .semanticLabel = trf("By {0}", {name}),
         .semanticRole = ui::SemanticsRole::link},
        ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                {ownerAvatar(p, item, dpr), ui::Gap(8),
                 ui::ConstrainedBox(ui::Constraints{.maxWidth = 160},
                                    ui::Text(name, {.style = AppTypography::body(12, {.color = p.text, .weight = 500}),
                                                    .maxLines = 1,
                                                    .overflow = ui::TextOverflow::ellipsis}))}));
    const std::string saves = "· " + std::to_string(item.saves) + (item.saves == 1 ? " save" : " saves");
    // A plain picture without a tap handler, hence kept out of what a screen reader hears.
    ui::Ref bookmark = ui::ExcludeSemantics(
        ui::Box({.width = 28, .height = 28, .decoration = {.color = p.card, .shape = ui::Shape::circle}},
                ui::Center(AppIcon(AppIcons::bookmarkPlus, {.size = 14, .color = p.mutedText}))));
    return ui::Padding(
        {.top = 10},
        ui::Row({owner, ui::Gap(8), ui::Text(saves, {.style = AppTypography::body(12, {.color = p.mutedText})}),
                 ui::Spacer(), voteControl(p, item.score, item.myVote, onVote), ui::Gap(8), bookmark}));
  });
}

}  // namespace bl
