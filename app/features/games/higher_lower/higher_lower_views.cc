/*
 * Builds the visible pieces of a two-title rating duel: the paired columns, the answer buttons,
 * the revealed rating, the loading and stalled placeholders, and the figures and rows of the end.
 * Almost all of them hold no state: they copy their arguments into a builder, look up colours from
 * the context when built, and report taps through the callbacks they were given. SlideIn is the
 * exception, backed by a view whose state owns an animation controller and starts it once.
 * PairFrame fixes the width shared by the real pair and its Dealing placeholder, and warmUpRunText
 * repeats text styles used by other pieces, so the two must change together.
 */
#include "features/games/higher_lower/higher_lower_views.h"

#include <algorithm>
#include <vector>

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "features/games/games_ui.h"
#include "features/games/higher_lower/higher_lower_screen.h"
#include "features/home/widgets/home_views.h"
#include "features/shell/desktop_shell.h"
#include "ui/animation/animated_state.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/curves.h"
#include "ui/animation/transitions.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/semantics.h"
#include "ui/text.h"
#include "ui/warm_up.h"

namespace bl::higher_lower {

// The builder receives the computed column width and gap, so a caller can size its images to what
// is really laid out.
ui::Ref PairFrame(std::function<ui::Ref(ui::Context&, double, double)> builder) {
  return ui::LayoutBuilder([builder](ui::Context& cx, const ui::Constraints& box) {
    const auto& media = ui::MediaQuery::of(cx);
    const double gap = media.size.width >= 640 ? 24 : 12;
    double total = std::min(672.0, box.maxWidth);
    // On the desktop shell the window's height limits the width, so that a 2:3 poster is height -
    // 400 tall and the rest of the page keeps 400. At 1280x720 the total is 320 * 4/3 + 24 =
    // 450.7, each column is 213.3 wide and its poster 320 tall. The floor of 320 applies to short
    // windows, and a narrower box still wins over it.
    if (DesktopShell::of(cx)) total = std::min(total, std::max(320.0, (media.size.height - 400) * 4 / 3 + gap));
    const double column = (total - gap) / 2;
    return ui::Align({.alignment = ui::Alignment::topCenter}, ui::Sized({.width = total}, builder(cx, column, gap)));
  });
}

// The card is captured by value because the builder runs after this call has returned, when the
// caller's reference may be gone. An empty verdict means not answered yet; true and false pick the
// edge colour and the badge.
ui::Ref Side(const DeckCard& card, double paintedWidth, ui::Ref bottom, std::optional<bool> verdict) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    // Before the verdict the border is still drawn, only fully transparent, so the same layers
    // exist in each state.
    const ui::Color edge = !verdict ? ui::Color(0x00000000) : *verdict ? kRight : c.danger;
    ui::Refs poster = {ui::PositionedFill(ui::ClipRRect(
        12, ui::Image(cdnProvider(card.card.poster, CdnBucket::w320, paintedWidth), {.fit = ui::BoxFit::cover})))};
    // Stack order matters: the border goes above the image, and the badge, when there is one,
    // above both.
    poster.push_back(ui::PositionedFill(ui::Box({.decoration = {.radius = 12, .border = ui::Border::all(edge, 2)}})));
    if (verdict) {
      poster.push_back(ui::Positioned(
          {.top = 8, .right = 8},
          ui::Box(
              {.width = 28, .height = 28, .decoration = {.color = edge, .shape = ui::Shape::circle}},
              ui::Center(AppIcon(*verdict ? AppIcons::check : AppIcons::close, {.size = 16, .color = c.background})))));
    }
    // The poster and its badge are hidden from screen readers; the title, year and bottom view
    // carry the meaning instead.
    ui::Refs column = {ui::ExcludeSemantics(ui::AspectRatio(2.0 / 3, ui::Stack(std::move(poster)))), ui::Gap(10),
                       ui::Text(card.card.title, {.style = AppTypography::head(15, {.color = c.text, .weight = 600}),
                                                  .maxLines = 2,
                                                  .overflow = ui::TextOverflow::ellipsis})};
    // A year of 0 or less counts as unknown and adds no line, so such a column is one line
    // shorter.
    if (card.card.year() > 0) {
      column.push_back(
          ui::Text(std::to_string(card.card.year()), {.style = AppTypography::body(12, {.color = c.mutedText})}));
    }
    column.push_back(ui::Gap(8));
    // The fixed height of 96 keeps the column from jumping when the bottom view is exchanged for
    // another.
    column.push_back(ui::Sized({.height = 96}, bottom));
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                      std::move(column));
  });
}

// The visible label and value are drawn for the eye only, while the spoken text is what a screen
// reader gets, so it has to make sense alone.
ui::Ref RatingBox(std::string label, std::string value, std::string spoken, std::optional<bool> verdict) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    const ui::Color edge = !verdict ? c.line : *verdict ? kRight : c.danger;
    std::string upper = label;
    // The unsigned char parameter matters: std::toupper is undefined for negative values, which
    // plain char bytes above 127 can be.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
    ui::Ref box = ui::Box(
        {.padding = ui::Insets::all(10),
         .decoration = {.color = c.card, .radius = 12, .border = ui::Border::all(edge, 1.5)}},
        ui::Column({.spacing = 4},
                   {ui::Text(upper, {.style = AppTypography::body(11, {.color = c.mutedText, .weight = 600})}),
                    ui::Row({.mainAxis = ui::MainAxisAlignment::center, .spacing = 6},
                            {AppIcon(AppIcons::star, {.size = 16, .color = kRatingAmber}),
                             ui::Text(value, {.style = AppTypography::head(24, {.color = c.text, .weight = 700})})})}));
    // Once there is a verdict the role becomes alert, so that the result is announced and not
    // merely readable.
    ui::SemanticsOptions said{.label = spoken, .role = verdict ? ui::SemanticsRole::alert : ui::SemanticsRole::text};
    return ui::Semantics(std::move(said), ui::ExcludeSemantics(box));
  });
}

namespace {

// Wraps a child in a single entrance animation. The delayed flag sets both the controller's length
// and how its value is mapped, and the length is read only at the start, so the flag should stay
// the same for the life of a state.
class SlideInView : public ui::StatefulView {
 public:
  SlideInView(ui::Ref child, bool delayed, ui::Key key)
      : StatefulView(std::move(key)), child(std::move(child)), delayed(delayed) {}
  const ui::Ref child;
  const bool delayed;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class SlideInState : public ui::AnimatedState<SlideInView> {
 public:
  void initState() override {
    // The delayed run spends its first quarter waiting, and 280 / 0.75 gives 373 ms, so after a
    // wait of about 93 ms it moves for the same 280 ms as the other one.
    _run = ui::AnimationController::make({.durationMs = view().delayed ? 373 : 280, .vsync = vsync()});
  }
  void didChangeDependencies() override {
    AnimatedState::didChangeDependencies();
    // This hook can run again when something looked up from the context changes; the flag keeps
    // that from restarting the entrance.
    if (_started) return;
    _started = true;
    if (ui::MediaQuery::of(context()).disableAnimations) {
      // Jumping to the end value shows the child in place, with no movement and no wait for the
      // delayed one.
      _run->setValue(1);
    } else {
      _run->forward();
    }
  }
  ui::Ref build(ui::Context&) override {
    const bool delayed = view().delayed;
    auto run = _run;
    // The child is handed through the builder, so each tick rebuilds just the opacity and the
    // offset around it.
    return ui::AnimatedBuilder(
        run,
        [run, delayed](ui::Context&, const ui::Ref& child) {
          double t = run->value();
          // Maps 0.25..1 onto 0..1 and holds 0 before that: a value of 0.1 gives 0, 0.625 gives
          // 0.5 and 1 gives 1.
          if (delayed) t = std::clamp((t - 0.25) / 0.75, 0.0, 1.0);
          const double eased = ui::Curves::easeOutCubic(t);
          return ui::Opacity(eased, ui::Transform({.translate = {56 * (1 - eased), 0}}, child));
        },
        view().child);
  }

 private:
  std::shared_ptr<ui::AnimationController> _run;
  bool _started = false;
};

std::unique_ptr<ui::StateBase> SlideInView::createState() const { return std::make_unique<SlideInState>(); }

}  // namespace

// The entrance plays once per state, so a new key is what makes it play for new content, while
// rebuilding with the same key leaves a finished child where it is.
ui::Ref SlideIn(ui::Ref child, bool delayed, ui::Key key) {
  return ui::make<SlideInView>(std::move(child), delayed, std::move(key));
}

// Each button's semantic label names the title, since "Higher" alone does not say what is being
// rated. The keys are how the tests find the buttons.
ui::Ref AnswerButtons(const std::string& title, std::function<void()> higher, std::function<void()> lower) {
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .spacing = 8},
                    {GameButton({.label = tr("Higher"),
                                 .leading = AppIcons::chevronUp,
                                 .onTap = std::move(higher),
                                 .semanticLabel = trf("{0} is rated higher", {title}),
                                 .key = ui::Key("hl-higher")}),
                     GameButton({.label = tr("Lower"),
                                 .leading = AppIcons::chevronDown,
                                 .onTap = std::move(lower),
                                 .look = GameButtonLook::plain,
                                 .semanticLabel = trf("{0} is rated lower", {title}),
                                 .key = ui::Key("hl-lower")})});
}

// Stands in for a poster whose title has not arrived. Both forms keep the 2:3 shape, so the column
// does not resize when loading turns into the retry message.
ui::Ref Waiting(bool stalled, std::function<void()> retry) {
  if (!stalled)
    return ui::make<SkeletonShimmer>(ui::AspectRatio(2.0 / 3, ui::make<Skeleton>(std::nullopt, std::nullopt, 12)));
  // retry is copied and not moved into the button, because the builder can run more than once and
  // needs it each time.
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    return ui::AspectRatio(
        2.0 / 3,
        ui::Box(
            {.padding = ui::Insets::all(12), .decoration = {.color = c.card, .radius = 12}},
            ui::Column({.mainAxis = ui::MainAxisAlignment::center, .spacing = 12},
                       {ui::Text(tr("The next title did not load."),
                                 {.style = AppTypography::body(13, {.color = c.text}), .align = ui::TextAlign::center}),
                        GameButton({.label = tr("Try again"), .onTap = retry})})));
  });
}

// Goes through PairFrame like the real pair, so the placeholder takes the same width. The column
// width is ignored because the two Expanded columns already share what the gap leaves.
ui::Ref Dealing() {
  auto column = [] {
    return ui::Expanded(ui::Column(
        {.spacing = 10}, {ui::AspectRatio(2.0 / 3, ui::make<Skeleton>(std::nullopt, std::nullopt, 12)),
                          ui::make<Skeleton>(std::nullopt, 16, 4), ui::make<Skeleton>(std::nullopt, 72, 12)}));
  };
  return ui::Semantics(
      {.label = tr("Dealing"), .role = ui::SemanticsRole::progress},
      ui::make<SkeletonShimmer>(PairFrame([column](ui::Context&, double, double gap) {
        return ui::Row({.crossAxis = ui::CrossAxisAlignment::start, .spacing = gap}, {column(), column()});
      })));
}

// Only the drawn label is put in capitals; the spoken one keeps its own case and is joined to the
// value, as in "Streak 7".
ui::Ref Figure(std::string label, std::int64_t value, double size) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    std::string upper = label;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char ch) { return char(std::toupper(ch)); });
    return ui::Semantics(
        {.label = label + " " + std::to_string(value), .role = ui::SemanticsRole::text},
        ui::ExcludeSemantics(
            ui::Column({.mainAxisSize = ui::MainAxisSize::min, .spacing = 2},
                       {ui::Text(upper, {.style = AppTypography::body(11, {.color = c.mutedText, .weight = 600})}),
                        ui::Text(std::to_string(value),
                                 {.style = AppTypography::head(size, {.color = c.text, .weight = 700})})})));
  });
}

// The second line is the note when there is one, otherwise the year, otherwise empty.
ui::Ref Missed(const DeckCard& card, std::optional<std::string> note) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    const std::string second = note ? *note : card.card.year() > 0 ? std::to_string(card.card.year()) : std::string();
    const std::string rating = higherLowerRating(card.rating);
    std::string spoken = card.card.title;
    // An empty second line is skipped in the spoken text, to avoid a stray comma: "T2, 1999, Rated
    // 6.0" with a year, "T2, Rated 6.0" without.
    if (!second.empty()) spoken += ", " + second;
    spoken += ", " + trf("Rated {0}", {rating});
    ui::Ref row = ui::Row(
        {.spacing = 12},
        {ui::Sized(
             {.width = 40, .height = 60},
             ui::ClipRRect(6, ui::Image(cdnProvider(card.card.poster, CdnBucket::w160), {.fit = ui::BoxFit::cover}))),
         ui::Expanded(
             ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .spacing = 2},
                        {ui::Text(card.card.title, {.style = AppTypography::head(14, {.color = c.text, .weight = 600}),
                                                    .maxLines = 1,
                                                    .overflow = ui::TextOverflow::ellipsis}),
                         ui::Text(second, {.style = AppTypography::body(12, {.color = c.mutedText})})})),
         AppIcon(AppIcons::star, {.size = 14, .color = kRatingAmber}),
         ui::Text(rating, {.style = AppTypography::head(15, {.color = c.text, .weight = 700})})});
    // The tap handler keeps just the id, not a copy of the whole card.
    const std::int64_t id = card.card.contentId;
    return Tactile({.onTap = [&cx, id] { openContentDetail(cx, id); }, .semanticLabel = spoken},
                   ui::Padding({.vertical = 6}, row));
  });
}

// The styles must match the ones drawn later in size and weight, such as 14 at 600 and 15 at 700
// in Missed. A new text style there, or a new size passed to Figure, needs an entry here, or its
// face is matched in the frame that first shows it. Colour is left out.
base::Task<void> warmUpRunText(double textScale, double pixelRatio) {
  using T = AppTypography;
  std::vector<ui::TextSpan> spans;
  // The best; the end's figures, its chip, its missed pair and the heading of what to watch next.
  for (const ui::TextStyle& style :
       {T::body(11), T::head(48, {.weight = 700}), T::head(30, {.weight = 700}), T::body(12, {.weight = 600}),
        T::head(14, {.weight = 600}), T::head(15, {.weight = 700}), T::body(12), T::head(18, {.weight = 700})})
    spans.push_back({.text = tr("Best") + " " + tr("Streak") + " 0123456789.", .style = style});
  // The sample text uses translated words plus the digits and the point that ratings need, so the
  // matching covers the language on show.
  auto warming = ui::warmUpText(std::move(spans), textScale, pixelRatio);
  co_await warming;
}

}  // namespace bl::higher_lower
