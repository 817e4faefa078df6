/*
 * Builds the visual pieces that the Premium faces are put together from: pill buttons, plan and
 * payment cards, notes, the campaign banner, loading and error faces and the legal links. The
 * makers take plain values and callbacks and return a view, so the choice, the price and the busy
 * state stay with the caller, who builds a piece again when they change. Pieces that need theme
 * colours work inside a Builder, which reads them where the piece stands and runs later, so its
 * closure holds copies of the arguments. The loading face alone defines a state class here, to
 * wait for its route to settle.
 */
#include "features/premium/premium_parts.h"

#include <cmath>

#include "base/async/process_lifetime.h"
#include "core/cdn_image.h"
#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/links.h"
#include "core/service_host.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "core/widgets/view_link_messenger.h"
#include "features/premium/data/payment_rules.h"
#include "features/premium/widgets/payment_marks.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/route_settled.h"
#include "ui/progress.h"
#include "ui/semantics.h"

namespace bl::premium {

namespace {

constexpr ui::Color kWhite(0xFFFFFFFF);
ui::Color white(double a) { return kWhite.withOpacity(a); }

// Turns each string into a separate path with the same round 1.8 stroke. "currentColor" leaves the
// colour open, so one icon can be drawn in whatever ink AppIcon is given.
IconData strokes(std::initializer_list<const char*> paths) {
  IconData d;
  for (const char* p : paths)
    d.push_back({"path",
                 {{"d", p},
                  {"stroke", "currentColor"},
                  {"strokeWidth", "1.8"},
                  {"strokeLinecap", "round"},
                  {"strokeLinejoin", "round"}}});
  return d;
}

ui::Ref text(std::string s, ui::TextStyle style, ui::TextAlign align = ui::TextAlign::center) {
  return ui::Text(std::move(s), {.style = std::move(style), .align = align});
}

ui::Ref oneLine(std::string s, ui::TextStyle style) {
  return ui::Text(std::move(s), {.style = std::move(style), .maxLines = 1, .overflow = ui::TextOverflow::ellipsis});
}

}  // namespace

namespace icons {
// These icons are built by strokes() at program start. A static initialiser in another file may
// run earlier, so it must not read them.
const IconData bolt = strokes({"M13 2L4 14H12L11 22L20 10H12L13 2Z"});
const IconData people =
    strokes({"M16 21V19C16 16.8 14.2 15 12 15H6C3.8 15 2 16.8 2 19V21", "M9 11A4 4 0 1 0 9 3A4 4 0 0 0 9 11Z",
             "M22 21V19C22 17.1 20.7 15.6 19 15.1", "M16 3.1C17.7 3.6 19 5.2 19 7C19 8.8 17.7 10.4 16 10.9"});
const IconData tick = strokes({"M12 22A10 10 0 1 0 12 2A10 10 0 0 0 12 22Z", "M8 12.5L10.8 15.2L16 9.2"});
const IconData play = strokes({"M7 4.5V19.5L19 12L7 4.5Z"});
const IconData download = strokes({"M12 4V15", "M7.5 10.5L12 15L16.5 10.5", "M5 20H19"});
const IconData film = strokes({"M4 4H20V20H4Z", "M8 4V20", "M16 4V20", "M4 9H8", "M4 15H8", "M16 9H20", "M16 15H20"});
const IconData gift =
    strokes({"M20 12V21H4V12", "M2 7H22V12H2Z", "M12 21V7", "M12 7H7.5A2.5 2.5 0 1 1 7.5 2C11 2 12 7 12 7Z",
             "M12 7H16.5A2.5 2.5 0 1 0 16.5 2C13 2 12 7 12 7Z"});
const IconData link =
    strokes({"M14 4H20V10", "M20 4L11 13", "M18 14V19A1 1 0 0 1 17 20H5A1 1 0 0 1 4 19V7A1 1 0 0 1 5 6H10"});
const IconData chevron = strokes({"M9 6L15 12L9 18"});
const IconData back = strokes({"M15 6L9 12L15 18"});
const IconData close = strokes({"M6 6L18 18", "M18 6L6 18"});
// The last path is a line only 0.01 long. Its round caps make it show as the dot of the
// exclamation mark, so it must not be dropped as empty.
const IconData warning =
    strokes({"M10.3 4.1L2.6 17.6C1.8 19 2.8 20.6 4.3 20.6H19.7C21.2 20.6 22.2 19 21.4 17.6L13.7 4.1C12.9 2.8 11.1 2.8 "
             "10.3 4.1Z",
             "M12 9V13.5", "M12 17H12.01"});
}  // namespace icons

// The alpha multiplies the colour's own opacity instead of replacing it: a colour at 0.5 with
// alpha 0.6 comes out at 0.3. Without a colour the text is white, and without a weight it is 400.
ui::TextStyle prose(double size, double alpha, std::optional<ui::Color> color, std::optional<double> height,
                    std::optional<int> weight, std::optional<double> letterSpacing) {
  return AppTypography::prose(color.value_or(kWhite).withOpacity(alpha * color.value_or(kWhite).opacity()), size,
                              {.height = height, .letterSpacing = letterSpacing, .weight = weight.value_or(400)});
}

// The key decides what happens: a new key fades the old face out over 220 ms, while the same key
// updates the standing face in place. Callers must change the key when the face changes and keep
// it when only its contents do.
ui::Ref FadeSwitch(std::string key, ui::Ref child) {
  return ui::AnimatedSwitcher(
      {.durationMs = 220,
       .layout =
           [](ui::Ref current, ui::Refs previous) {
             // Each child keeps one wrapper of one type under its own key
             // as it leaves, so its subtree (and its state) lives on.
             ui::Refs all;
             // A leaving face is pinned to the top and to both sides, so it keeps the full width
             // without deciding the height. Only the current face is left unanchored, and the
             // stack takes its size from that one.
             for (auto& p : previous)
               all.push_back(ui::Keyed(p->key, ui::Positioned({.left = 0, .top = 0, .right = 0}, p)));
             // There may be no current child, in which case only the leaving faces are laid out.
             if (current) all.push_back(ui::Keyed(current->key, ui::Positioned({}, current)));
             // Clipped around an unclipped stack, which a face coming or going does not repaint whole.
             return ui::ClipRect(ui::Stack({.alignment = ui::Alignment::topCenter, .clip = false}, std::move(all)));
           },
       // The new face's pieces are built over frames before the fade, so no frame builds it whole.
       .buildInTurns = true},
      ui::Keyed(ui::Key(std::move(key)), std::move(child)));
}

// An empty onTap is what marks the button as disabled, and it is then drawn at 0.65 opacity. Being
// busy only adds the spinner; a caller that wants to block a second tap must clear onTap as well.
ui::Ref PillButton(PillOptions o) {
  return ui::Builder([o](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    const ui::Color ink = o.primary ? c.background : kWhite;
    // Flexible lets a long label shrink to an ellipsis while the icon and the spinner keep their
    // full size.
    ui::Refs row = {ui::Flexible(oneLine(o.label, AppTypography::prose(ink, 15, {.weight = 600})))};
    if (o.icon) row.insert(row.begin(), {AppIcon(*o.icon, {.size = 17, .color = ink}), ui::Gap(8)});
    // The spinner takes the place of the outside-link mark, so the two never stand side by side.
    if (o.busy) {
      row.push_back(ui::Gap(9));
      row.push_back(ui::CircularProgress({.size = 15, .color = ink, .strokeWidth = 2}));
    } else if (o.external) {
      row.push_back(ui::Gap(7));
      row.push_back(AppIcon(icons::link, {.size = 16, .color = ink}));
    }
    ui::Ref body = ui::Box(
        {.height = 48,
         .padding = {20, 0, 20, 0},
         .decoration = {.color = o.primary ? c.ring : ui::Color::transparent,
                        .radius = 24,
                        .border = o.primary ? ui::Border{} : ui::Border::all(white(0.2), 1)},
         .alignment = ui::Alignment::center},
        ui::Row({.mainAxis = ui::MainAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min}, std::move(row)));
    return ui::Opacity(o.onTap ? 1 : 0.65, Tactile({.onTap = o.onTap, .scale = 0.955, .semanticLabel = o.label}, body));
  });
}

// IntrinsicWidth draws the pill in to the width of its own content, and Center keeps the parent
// from stretching it again.
ui::Ref CentredPill(PillOptions o) { return ui::Center(ui::IntrinsicWidth(PillButton(std::move(o)))); }

// Puts a radio mark, the name with its tags and the price in one row. The availability, the choice
// and the tap are separate inputs: an unavailable plan is dimmed and loses its price, but it still
// answers taps if onTap is set.
ui::Ref PlanCard(PlanCardArgs a) {
  return ui::Builder([a](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs tags = {oneLine(a.name, AppTypography::head(16, {.color = kWhite, .weight = 700}))};
    if (a.bestValue)
      tags.push_back(ui::Box(
          {.padding = {8, 3, 8, 3}, .decoration = {.color = c.ring, .radius = 99}},
          ui::Text(tr("BEST VALUE"),
                   {.style = AppTypography::prose(c.background, 10.5, {.letterSpacing = 0.5, .weight = 800})})));
    // Zero or fewer bonus days add no tag, while 30 reads "+30 DAYS".
    if (a.bonusDays > 0)
      tags.push_back(
          ui::Box({.padding = {8, 3, 8, 3},
                   .decoration = {.color = c.ring.withOpacity(0.12),
                                  .radius = 99,
                                  .border = ui::Border::all(c.ring.withOpacity(0.7), 1)}},
                  ui::Text(trf("+{0} DAYS", {a.bonusDays}),
                           {.style = AppTypography::prose(c.ring, 10.5, {.letterSpacing = 0.5, .weight = 800})})));
    ui::Refs middle = {
        ui::Wrap({.spacing = 8, .runSpacing = 3, .crossAxis = ui::CrossAxisAlignment::center}, std::move(tags)),
        ui::Gap(3), oneLine(a.meta, prose(12.5, 0.45))};
    // One month has its own sentence because the plural text would be wrong for it: 1 gives "+ a
    // free month to give", 3 gives "+ 3 free months to give", and 0 leaves the line out.
    if (a.giftMonths > 0)
      middle.push_back(ui::Row(
          {.spacing = 6}, {AppIcon(icons::gift, {.size = 13, .color = c.ring}),
                           ui::Flexible(oneLine(a.giftMonths == 1 ? tr("+ a free month to give")
                                                                  : trf("+ {0} free months to give", {a.giftMonths}),
                                                prose(12.5, 1, c.ring, {}, 700)))}));
    ui::Ref right;
    if (a.available) {
      ui::Refs prices;
      // The old price stands above the current one and is struck through. prose() has no argument
      // for decoration, so the style is changed after it is made.
      if (a.listPrice)
        prices.push_back(ui::Text(*a.listPrice, {.style = [&] {
          ui::TextStyle s = prose(12, 0.35);
          s.decoration = ui::TextDecoration::lineThrough;
          return s;
        }()}));
      prices.push_back(ui::Text(a.price, {.style = AppTypography::head(20, {.color = kWhite, .weight = 700})}));
      if (a.unit) prices.push_back(ui::Text(*a.unit, {.style = prose(11.5, 0.45)}));
      right = ui::Column({.crossAxis = ui::CrossAxisAlignment::end, .mainAxisSize = ui::MainAxisSize::min},
                         std::move(prices));
    } else {
      // Takes the place of the whole price column, so neither the list price nor the unit is shown
      // for a plan that this rail cannot sell.
      right = ui::Text(tr("TELEBIRR ONLY"), {.style = prose(10.5, 0.4, {}, {}, 700, 1.2)});
    }
    // Only a picture of the choice; assistive technology learns of it from the selected flag on
    // the Tactile below. The ring is 2 wide in both states, so choosing a plan moves nothing.
    ui::Ref radio = ui::Box(
        {.width = 20,
         .height = 20,
         .decoration = {.shape = ui::Shape::circle, .border = ui::Border::all(a.chosen ? c.ring : white(0.25), 2)},
         .alignment = ui::Alignment::center},
        a.chosen ? ui::Box({.width = 10, .height = 10, .decoration = {.color = c.ring, .shape = ui::Shape::circle}})
                 : ui::Nothing());
    // The border is there whether or not the plan is chosen and only its colour changes, so the
    // card keeps its size and the list does not shift.
    ui::Ref card =
        ui::Box({.padding = {16, 14, 16, 14},
                 .decoration = {.color = a.chosen ? c.ring.withOpacity(0.10) : ui::Color(0x73000000),
                                .radius = 16,
                                .border = ui::Border::all(a.chosen ? c.ring.withOpacity(0.7) : white(0.10), 1)}},
                ui::Row({.crossAxis = ui::CrossAxisAlignment::center, .spacing = 14},
                        {radio,
                         ui::Expanded(ui::Column(
                             {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                             std::move(middle))),
                         right}));
    // The spoken label is the name and then the price, or the "TELEBIRR ONLY" text when there is
    // no price to read. The tags, the list price and the free months are not part of it.
    const std::string label = a.name + ", " + (a.available ? a.price : tr("TELEBIRR ONLY"));
    // The role becomes none when there is no onTap, so a card that does nothing is not announced
    // as a button.
    return ui::Opacity(a.available ? 1 : 0.45,
                       Tactile({.onTap = a.onTap,
                                .scale = 0.985,
                                .semanticLabel = label,
                                .semanticRole = a.onTap ? ui::SemanticsRole::button : ui::SemanticsRole::none,
                                .selected = a.chosen},
                               card));
  });
}

// The lead and the body are two runs of one rich text, joined by the added space, so they wrap
// together as a single paragraph.
ui::Ref OfferNote(std::string lead, std::string body, ui::TextAlign align) {
  return ui::Builder([lead, body, align](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    return ui::Box({.padding = ui::Insets::all(14),
                    .decoration = {.color = c.ring.withOpacity(0.10),
                                   .radius = 16,
                                   .border = ui::Border::all(c.ring.withOpacity(0.4), 1)}},
                   ui::RichText({.children = {{.text = lead + " ", .style = prose(13.5, 1, c.ring, 1.45, 800)},
                                              {.text = body, .style = prose(13.5, 0.8, {}, 1.45)}}},
                                {.align = align}));
  });
}

// The texts are worked out once, at the call, from nowMs. The time left does not move by itself:
// the caller has to build the banner again with a newer nowMs. The closure copies the finished
// strings, so campaign and plans need not outlive the call.
ui::Ref CampaignBanner(const CampaignFace& campaign, const std::vector<PremiumPlan>& plans, std::int64_t nowMs) {
  const std::string line = bonusLine(campaign, plans);
  const std::string left = endsIn(campaign.endsAt, nowMs);
  const std::string title = tr(campaign.title);
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::TextStyle timeStyle = prose(12, 0.6);
    // Figures of equal width keep the time from shifting sideways as its digits change.
    timeStyle.fontFeatures = std::vector<std::string>{"tnum"};
    return ui::Box(
        {.padding = ui::Insets::all(14),
         .decoration = {.gradient = ui::Gradient::linear(
                            {c.ring.withOpacity(0.18), c.ring.withOpacity(0.08), c.ring.withOpacity(0.03)}),
                        .radius = 16,
                        .border = ui::Border::all(c.ring.withOpacity(0.5), 1)}},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min, .spacing = 6},
                   {ui::Wrap({.spacing = 12, .runSpacing = 2, .alignment = ui::WrapAlignment::spaceBetween},
                             {ui::Row({.mainAxisSize = ui::MainAxisSize::min, .spacing = 6},
                                      {AppIcon(icons::gift, {.size = 15, .color = c.ring}),
                                       text(title, prose(14, 1, c.ring, {}, 700))}),
                              text(left, timeStyle)}),
                    text(trf("{0}, at the same price. The days are yours when you order before it ends.", {line}),
                         prose(13, 0.8, {}, 1.45), ui::TextAlign::start)}));
  });
}

namespace {

// The band sweeps once the dialog stands: under its entrance's scale each of its steps would paint
// the whole dialog again.
class SettledShimmer final : public ui::StatefulView {
 public:
  explicit SettledShimmer(ui::Ref child) : child(std::move(child)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  const ui::Ref child;
};

class SettledShimmerState final : public ui::State<SettledShimmer> {
 public:
  void initState() override {
    // The route may settle after this view has gone, so the callback checks mounted() before it
    // touches the state.
    _held = ui::whenRouteSettled(context(), [this] {
      if (mounted()) setState([&] { _sweeping = true; });
    });
  }
  ui::Ref build(ui::Context&) override {
    // Until the route settles the bare child is shown, so the blocks already stand in place and
    // only the sweep is added. The flag is never cleared, so the sweep does not stop again while
    // this state lives.
    return _sweeping ? ui::make<SkeletonShimmer>(view().child) : view().child;
  }

 private:
  bool _sweeping = false;
  // Kept as a member so that the subscription lasts as long as the state and ends with it.
  base::Subscription _held;
};

std::unique_ptr<ui::StateBase> SettledShimmer::createState() const {
  return std::make_unique<SettledShimmerState>();
}

}  // namespace

ui::Ref PlansSkeleton() {
  ui::Refs blocks;
  for (int i = 0; i < 3; ++i) {
    // The gap goes before every block but the first, so three blocks get two gaps and no empty
    // space above them.
    if (i) blocks.push_back(ui::Gap(8));
    blocks.push_back(ui::make<Skeleton>(std::nullopt, 68, 16));
  }
  blocks.push_back(ui::Gap(14));
  blocks.push_back(ui::make<Skeleton>(std::nullopt, 148, 16));
  return ui::make<SettledShimmer>(ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(blocks)));
}

// The retry callback is handed straight to the pill, so an empty one leaves the button dimmed and
// without effect.
ui::Ref LoadError(std::function<void()> onRetry) {
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min, .spacing = 12},
                    {text(tr("Could not load plans."), prose(14, 0.7)),
                     CentredPill({.label = tr("Try again"), .onTap = std::move(onRetry)})});
}

// The paused flag changes only the India subtitle, to "UPI · paused" in English, and the other
// rails ignore it. It does not block the tap either; that remains the caller's decision through
// onTap.
ui::Ref MethodCard(PayRail rail, bool chosen, std::function<void()> onTap, bool paused) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    std::string title, subtitle;
    ui::Ref mark = ui::Nothing();
    // There is no default case, so a compiler that checks enum switches can point out a rail added
    // later. Until it gets a case, such a rail would show an empty title and no mark.
    switch (rail) {
      case PayRail::ethiopia:
        title = tr("Telebirr"), subtitle = tr("Ethiopia"), mark = ui::Text("🇪🇹", {.style = prose(14)});
        break;
      case PayRail::india:
        title = tr("India"), subtitle = paused ? "UPI · " + tr("paused") : "UPI",
        mark = ui::Text("🇮🇳", {.style = prose(14)});
        break;
      case PayRail::world:
        title = tr("Crypto"), subtitle = tr("USDT · BTC · ETH · SOL · Gram + more"), mark = PayMarkRow(kWorldMarks, 16);
        break;
      case PayRail::patreon:
        title = tr("Patreon"), subtitle = tr("Card & PayPal"), mark = PayMarkRow(kPatreonMarks, 18);
        break;
    }
    // When the card is not chosen its border turns transparent instead of going away, so the
    // contents do not jump by a pixel as the choice moves.
    ui::Ref body = ui::Box(
        {.padding = {14, 10, 14, 10},
         .decoration = {.color = chosen ? c.ring.withOpacity(0.13) : ui::Color::transparent,
                        .radius = 14,
                        .border = ui::Border::all(chosen ? c.ring : ui::Color::transparent, 1)}},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min, .spacing = 3},
                   {ui::Row({.spacing = 8}, {oneLine(title, prose(14.5, 1, chosen ? c.ring : kWhite, {}, 600)),
                                             ui::ExcludeSemantics(mark)}),
                    oneLine(subtitle, prose(12, 0.5))}));
    // The title and the subtitle are spoken as one label, such as "Patreon. Card & PayPal". The
    // flags and payment logos are excluded above, since they would only add noise to it.
    return Tactile({.onTap = onTap, .scale = 0.98, .semanticLabel = title + ". " + subtitle, .selected = chosen}, body);
  });
}

ui::Ref UpiGooglePayNotice() {
  constexpr ui::Color amber(0xFFFBBF24);
  // This is the spoken form of the two text runs below. The visible text is excluded from
  // semantics so that the warning is read once and as a whole, which means that a change of
  // wording must be made in both places.
  const std::string said = "Don’t pay with Google Pay. Use PhonePe, Paytm, BHIM or your bank’s UPI app.";
  return ui::Semantics(
      {.label = said, .container = true},
      ui::ExcludeSemantics(ui::Box(
          {.padding = ui::Insets::all(12),
           .decoration = {.color = amber.withOpacity(0.12),
                          .radius = 12,
                          .border = ui::Border::all(amber.withOpacity(0.4), 1)}},
          ui::Row({.crossAxis = ui::CrossAxisAlignment::start, .spacing = 10},
                  {AppIcon(icons::warning, {.size = 17, .color = ui::Color(0xFFFCD34D)}),
                   ui::Expanded(ui::RichText({.children = {{.text = "Don’t pay with Google Pay. ",
                                                            .style = prose(13, 1, ui::Color(0xFFFDE68A), 1.4, 700)},
                                                           {.text = "Use PhonePe, Paytm, BHIM or your bank’s UPI app.",
                                                            .style = prose(13, 0.75, {}, 1.4)}}}))}))));
}

namespace {

ui::Ref legalLink(std::string label, std::string path) {
  return ui::Builder([label, path](ui::Context& cx) {
    // The path is joined straight onto the host, so it has to begin with a slash, as "/terms"
    // does.
    const std::string url = "https://" + std::string(kServiceHost) + path;
    return Tactile({.onTap =
                        [&cx, url, label] {
                          // Opening a link can take longer than the tap that began it, so the
                          // messenger is shared and the task holds its own reference. m.get()
                          // stays valid for as long as that closure lives.
                          auto m = std::make_shared<ViewLinkMessenger>(&cx, base::processLifetime());
                          // A coroutine lambda keeps its captures in the closure and not in its
                          // own frame, so the closure must last until the link has been dealt
                          // with. It is therefore handed to base::launch and not called as a
                          // temporary.
                          base::spawn(base::launch(
                              [m, url, label]() -> base::Task<> { co_await openLinkOrSay(m.get(), url, label); }));
                        },
                    .scale = 0.955,
                    .semanticLabel = label,
                    .semanticRole = ui::SemanticsRole::link},
                   ui::Text(label, {.style = prose(12, 0.6, {}, {}, 600)}));
  });
}

}  // namespace

// The sentence is laid out as separate pieces in a Wrap, so each policy name is a link of its own
// and lines can break between pieces. The spaces around the names belong to the plain pieces and
// must stay in them.
ui::Ref LegalFooter() {
  return ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
      {ui::Box({.height = 1, .decoration = {.color = white(0.10)}}), ui::Gap(16),
       ui::Wrap({.alignment = ui::WrapAlignment::center, .crossAxis = ui::CrossAxisAlignment::center},
                {ui::Text(tr("By subscribing you agree to our "), {.style = prose(12, 0.4)}),
                 legalLink(tr("Terms of Service"), "/terms"), ui::Text(", ", {.style = prose(12, 0.4)}),
                 legalLink(tr("Privacy Policy"), "/privacy"), ui::Text(" and ", {.style = prose(12, 0.4)}),
                 legalLink(tr("Refund Policy"), "/refunds"), ui::Text(".", {.style = prose(12, 0.4)})})});
}

// The order of the checks decides which line wins. A gift comes first, so a gifted membership
// never mentions a charge even if a date is set. A free trial comes next and hides the cadence.
std::optional<std::string> patreonPaidLine(const PatreonInfo& p) {
  const auto date = [](std::int64_t ms) { return longDate(Moment(std::chrono::milliseconds(ms))); };
  if (p.gifted) return tr("A gift membership, connected and confirmed.");
  // The date is optional here: a trial with no known charge date still gets the short "Free
  // trial." line.
  if (p.freeTrial)
    return p.nextChargeAt ? trf("Free trial. The first charge is on {0}.", {date(*p.nextChargeAt)}) : tr("Free trial.");
  // A renewal line needs both a date and a known cadence, since each cadence has a sentence of its
  // own.
  if (p.nextChargeAt && p.cadence == "yearly") return trf("Paid yearly. Renews on {0}.", {date(*p.nextChargeAt)});
  if (p.nextChargeAt && p.cadence == "monthly") return trf("Paid monthly. Renews on {0}.", {date(*p.nextChargeAt)});
  // Reached when a paid membership has no charge date, or a cadence other than "yearly" or
  // "monthly". The caller gets no line at all instead of a half-filled one.
  return std::nullopt;
}

}  // namespace bl::premium
