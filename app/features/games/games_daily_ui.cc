// The shared controls of the daily games: rules, the sign-in line, the
// countdown to the next puzzle and the answer card.
#include "base/async/clock.h"
#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/games/data/games_api.h"
#include "features/games/games_ui.h"
#include "features/games/watch_next.h"
#include "features/home/widgets/home_views.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// Like the tiles' colours, this one is fixed and doesn't follow the theme.
constexpr ui::Color kSolvedGreen{0xFF10B981};

class HowToPlayView : public ui::StatefulView {
 public:
  explicit HowToPlayView(std::vector<std::string> paragraphs) : paragraphs(std::move(paragraphs)) {}
  const std::vector<std::string> paragraphs;
  // Defined further down, because HowToPlayState has to be a complete type before it can be made.
  std::unique_ptr<ui::StateBase> createState() const override;
};

class HowToPlayState : public ui::State<HowToPlayView> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    ui::Ref row = ui::Row({.spacing = 8},
                          {ui::Expanded(ui::Text(tr("How to play"), {.style = AppTypography::head(
                                                                         16, {.color = c.text, .weight = 700})})),
                           AppIcon(_open ? AppIcons::chevronUp : AppIcons::chevronDown, {.size = 18, .color = c.text})});
    // The expanded flag tells a screen reader what the chevron shows by its direction. The tap
    // flips _open through setState, which causes the rebuild that adds or drops the paragraphs.
    ui::Refs column = {ui::Semantics(
        {.flags = {.expanded = _open}},
        Tactile({.onTap = [this] { setState([&] { _open = !_open; }); }, .semanticLabel = tr("How to play")},
                ui::Padding({.top = 8, .bottom = 8}, row)))};
    // While closed, the paragraphs are not in the tree at all, so neither a screen reader nor a
    // text search finds them.
    if (_open) {
      for (const auto& p : view().paragraphs) {
        column.push_back(ui::Text(p, {.style = AppTypography::body(14, {.color = c.mutedText})}));
      }
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .spacing = 10}, std::move(column));
  }

 private:
  bool _open = false;
};

std::unique_ptr<ui::StateBase> HowToPlayView::createState() const { return std::make_unique<HowToPlayState>(); }

// Puts a link in the middle of a sentence. An empty lead or tail adds no text view, and Wrap moves
// parts to the next line when the width runs out. No spacing is set between the parts.
ui::Ref inlineLine(ui::Context& cx, const std::string& lead, ui::Ref link, const std::string& tail) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs parts;
  const auto style = AppTypography::body(13, {.color = c.mutedText});
  if (!lead.empty()) parts.push_back(ui::Text(lead, {.style = style}));
  parts.push_back(std::move(link));
  if (!tail.empty()) parts.push_back(ui::Text(tail, {.style = style}));
  return ui::Wrap({.crossAxis = ui::CrossAxisAlignment::center}, std::move(parts));
}

}  // namespace

ui::Ref GamesHowToPlay(std::vector<std::string> paragraphs) {
  return ui::make<HowToPlayView>(std::move(paragraphs));
}

ui::Ref GamesSignInLine(std::string lead, std::string tail, std::function<void()> onSignIn) {
  // Copies the strings and the action, since the builder runs after this function has returned.
  return ui::Builder([=](ui::Context& cx) {
    return inlineLine(cx, lead, GamesTextLink(tr("Sign in"), onSignIn), tail);
  });
}

ui::Ref GamesNextDaily(GamesNextDailyOptions o) {
  return EverySecond([o](ui::Context& cx) {
    // The time left is worked out anew from atMs on every build and never counted down in a
    // variable, so a late or skipped tick can't make it drift.
    const std::int64_t left = guessUntil(o.atMs);
    const AppColors& c = AppColors::of(cx);
    // Zero or less means the moment has come, also when the view is first shown after it. The next
    // tick then swaps the countdown for the ready line and its link, with no action from the
    // caller.
    if (left <= 0) {
      return ui::Wrap({.spacing = 6, .crossAxis = ui::CrossAxisAlignment::center},
                      {ui::Text(o.ready, {.style = AppTypography::body(13, {.color = c.text})}),
                       GamesTextLink(tr("Play it"), o.onPlay)});
    }
    // Nothing is put between lead and time, so lead brings its own space: "Next in " with five
    // seconds left gives "Next in 0m 05s".
    return ui::Text(o.lead + guessCountdown(left), {.style = AppTypography::body(13, {.color = c.text})});
  });
}

// The caller supplies both the line and solved; solved only picks the line's colour and is not
// checked against the wording.
ui::Ref GameAnswer(GuessTitle answer, std::string line, bool solved) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    std::string facts;
    // The dot belongs to the year, so an answer without one starts straight with its type: "2011 ·
    // TV Show" becomes "TV Show".
    if (answer.year) facts = std::to_string(*answer.year) + " · ";
    // A throwaway ApiContent with just the type filled in, made to reuse its label rule here.
    facts += ApiContent{.contentType = answer.contentType}.typeLabel();
    // A copy of the number, so the tap action below needn't carry the whole answer.
    const std::int64_t id = answer.contentId;
    ui::Ref poster = ui::Sized(
        {.width = 80, .height = 120},
        ui::ClipRRect(10, ui::Image(cdnProvider(answer.poster, CdnBucket::w200), {.fit = ui::BoxFit::cover})));
    ui::Ref text = ui::Column(
        {.crossAxis = ui::CrossAxisAlignment::start, .spacing = 6},
        {ui::Text(line, {.style = AppTypography::body(13, {.color = solved ? kSolvedGreen : c.mutedText})}),
         ui::Text(answer.title, {.style = AppTypography::head(20, {.color = c.text, .weight = 700}), .maxLines = 2}),
         ui::Text(facts, {.style = AppTypography::body(13, {.color = c.mutedText})}),
         GameButton({.label = tr("Watch"),
                     .leading = AppIcons::play,
                     .onTap = [&cx, id] { openContentDetail(cx, id); },
                     .look = GameButtonLook::bright,
                     .semanticLabel = trf("Watch {0}", {answer.title})})});
    // The poster is hidden from screen readers because the title beside it already names the
    // answer. Expanded gives the text the width the poster leaves, so a long title wraps inside
    // the card.
    return ui::Box({.padding = ui::Insets::all(16),
                    .decoration = {.color = c.card, .radius = 16, .border = ui::Border::all(c.line, 1)}},
                   ui::Row({.crossAxis = ui::CrossAxisAlignment::start, .spacing = 16},
                           {ui::ExcludeSemantics(poster), ui::Expanded(text)}));
  });
}

}  // namespace bl
