/*
 * Builds the parts that the games' pages share: the scrolling page with its back row and heading,
 * and the buttons, badges, links and notices placed on it. Each function returns either a small
 * stateless view that keeps its options or a builder that keeps copies of its arguments, and
 * nothing here holds state that changes. Colours are looked up while building, from the context's
 * theme. The share button and the problem notice are made from GameButton, so its looks and its
 * disabled state apply to them as well. Where a part has its own spoken label, the drawn content
 * is hidden from semantics or the label is handed to Tactile.
 */
#include "features/games/games_ui.h"

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// Three open paths on one grid: the arrow's shaft, its head and the tray below.
const IconData kShare = {AppIcons::detail::path("M12 15V3"), AppIcons::detail::path("M7 8L12 3L17 8"),
                         AppIcons::detail::path("M5 13V20H19V13")};
const IconData kFlame = {
    AppIcons::detail::path("M12 3C13 7 17 9 17 14A5 5 0 0 1 7 14C7 11 9 10 9 7C10.5 8 11.5 9 12 3Z")};

class PageView : public ui::StatelessView {
 public:
  explicit PageView(GamesPageOptions o) : o(std::move(o)) {}
  const GamesPageOptions o;

  ui::Ref build(ui::Context& cx) const override {
    const AppColors& c = AppColors::of(cx);
    ui::Refs column;
    column.push_back(ui::Padding({.left = 8, .top = 8, .right = 16}, backRow(cx, c)));
    ui::Refs heading = {ui::Text(o.title, {.style = AppTypography::head(28, {.color = c.text, .weight = 700})})};
    if (o.subtitle)
      heading.push_back(ui::Text(*o.subtitle, {.style = AppTypography::body(13, {.color = c.mutedText})}));
    // Expanded gives the heading all the width that is left, which pushes a trailing part to the
    // right edge. Merging makes the title and subtitle one heading for a screen reader.
    ui::Refs top = {ui::Expanded(
        ui::Semantics({.role = ui::SemanticsRole::heading, .merge = true},
                      ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .spacing = 6}, std::move(heading))))};
    if (o.trailing) top.push_back(o.trailing);
    column.push_back(ui::Padding({.left = 16, .top = 8, .right = 16, .bottom = 20}, ui::Row(std::move(top))));
    for (const auto& child : o.children) {
      // Only the child itself is tested. A GamesBleed wrapped in another view is not recognised
      // and gets the 16 margins like any other child.
      const bool bleed = dynamic_cast<const GamesBleedView*>(child.get()) != nullptr;
      column.push_back(bleed ? child : ui::Padding({.left = 16, .right = 16}, child));
    }
    column.push_back(ui::Gap(32));
    // Takes just the height of its children, since the scroll view around it sets no limit on
    // height.
    ui::Ref body = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                              std::move(column));
    return ui::Box(
        {.decoration = {.color = c.background}},
        ui::ScrollView({.controller = o.scroll},
                       ui::Align({.alignment = ui::Alignment::topCenter},
                                 ui::ConstrainedBox(ui::Constraints{0, o.maxWidth, 0, ui::kInfinity}, body))));
  }

 private:
  static ui::Ref backRow(ui::Context& cx, const AppColors& c) {
    ui::Ref row = ui::Row({.mainAxisSize = ui::MainAxisSize::min, .spacing = 4},
                          {AppIcon(AppIcons::chevronLeft, {.size = 18, .color = c.text}),
                           ui::Text(tr("Back"), {.style = AppTypography::body(13, {.color = c.text})})});
    ui::Ref button = Tactile({.onTap = [&cx] { ui::Navigator::of(cx).maybePop(); }, .semanticLabel = tr("Back")},
                             ui::Padding({.all = 8}, row));
    return ui::Align({.alignment = ui::Alignment::centerLeft}, button);
  }
};

}  // namespace

ui::Ref GamesPage(GamesPageOptions o) { return ui::make<PageView>(std::move(o)); }

// Marks a child to run the full width of the page column. It works only when passed directly among
// GamesPage's children.
ui::Ref GamesBleed(ui::Ref child) { return ui::make<GamesBleedView>(std::move(child)); }

namespace {

class ButtonView : public ui::StatelessView {
 public:
  // The base class is set up before the members, so the key is read from the parameter while it is
  // still whole; only then is the parameter moved into the field.
  explicit ButtonView(GameButtonOptions o) : StatelessView(o.key), o(std::move(o)) {}
  const GameButtonOptions o;

  ui::Ref build(ui::Context& cx) const override {
    const AppColors& c = AppColors::of(cx);
    // The accent and bright looks are filled and take the page's background colour as ink. Plain
    // uses the card colour with normal text colour, and is the only look with a border. A new look
    // would fall into the card fill with background ink unless both choices are extended.
    const ui::Color fill = o.look == GameButtonLook::accent   ? c.brand
                           : o.look == GameButtonLook::bright ? c.text
                                                              : c.card;
    const ui::Color ink = o.look == GameButtonLook::plain ? c.text : c.background;
    ui::Refs row;
    if (o.leading) row.push_back(AppIcon(*o.leading, {.size = 16, .color = ink}));
    row.push_back(ui::Text(o.label, {.style = AppTypography::head(14, {.color = ink, .weight = 600}), .maxLines = 1}));
    if (o.trailing) row.push_back(AppIcon(*o.trailing, {.size = 16, .color = ink}));
    ui::Ref pill = ui::Box(
        {.padding = {18, 11, 18, 11},
         .decoration = {.color = fill,
                        .radius = 22,
                        .border = o.look == GameButtonLook::plain ? ui::Border::all(c.line, 1) : ui::Border{}}},
        ui::Row({.mainAxis = ui::MainAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min, .spacing = 8},
                std::move(row)));
    // An empty spoken label falls back to the visible one. The lobby passes a longer one, because
    // several of its buttons just say "Play".
    const std::string spoken = o.semanticLabel.empty() ? o.label : o.semanticLabel;
    // An empty onTap is how a caller disables the button: it is drawn at 0.6 opacity, announced as
    // a disabled button and given no tap handling. The drawn label is excluded so that it is not
    // read a second time.
    if (!o.onTap) {
      return ui::Semantics({.label = spoken, .role = ui::SemanticsRole::button, .flags = {.enabled = false}},
                           ui::ExcludeSemantics(ui::Opacity(0.6, pill)));
    }
    return Tactile({.onTap = o.onTap, .semanticLabel = spoken}, pill);
  }
};

}  // namespace

ui::Ref GameButton(GameButtonOptions o) { return ui::make<ButtonView>(std::move(o)); }

namespace {

// The button is enabled whatever it is given, because its own tap handler is always set, so
// onShare has to be callable.
class ShareButtonView : public ui::StatelessView {
 public:
  ShareButtonView(std::string label, std::function<void(ui::Rect)> onShare, GameButtonLook look)
      : label(std::move(label)), onShare(std::move(onShare)), look(look) {}
  const std::string label;
  const std::function<void(ui::Rect)> onShare;
  const GameButtonLook look;

  ui::Ref build(ui::Context& cx) const override {
    auto share = onShare;
    return GameButton({.label = label,
                       .leading = kShare,
                       .onTap = [share, &cx] { share(cx.rect().value_or(ui::Rect{})); },
                       .look = look});
  }
};

}  // namespace

ui::Ref GameShareButton(std::string label, std::function<void(ui::Rect)> onShare, GameButtonLook look) {
  return ui::make<ShareButtonView>(std::move(label), std::move(onShare), look);
}

ui::Ref GameStreak(std::int64_t streak, std::optional<std::string> spokenLabel) {
  // Captures by value, because the builder runs after this function has returned and its arguments
  // are gone. The other builders below do the same for the same reason.
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    // Without a label of its own a streak of 5 is spoken as "5 days in a row solved". The badge
    // shows only the flame and the number, so it is excluded and this sentence read in its place.
    const std::string spoken = spokenLabel ? *spokenLabel : trf("{0} days in a row solved", {streak});
    ui::Ref badge = ui::Box({.padding = {10, 6, 12, 6},
                             .decoration = {.color = c.card, .radius = 16, .border = ui::Border::all(c.line, 1)}},
                            ui::Row({.mainAxisSize = ui::MainAxisSize::min, .spacing = 6},
                                    {AppIcon(kFlame, {.size = 16, .color = kRatingAmber}),
                                     ui::Text(std::to_string(streak),
                                              {.style = AppTypography::head(15, {.color = c.text, .weight = 700})})}));
    return ui::Semantics({.label = spoken, .role = ui::SemanticsRole::text}, ui::ExcludeSemantics(badge));
  });
}

ui::Ref GamesHeading(std::string text, std::optional<IconData> icon) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs row;
    if (icon) row.push_back(AppIcon(*icon, {.size = 18, .color = c.text}));
    row.push_back(ui::Text(text, {.style = AppTypography::head(18, {.color = c.text, .weight = 700})}));
    return ui::Semantics({.role = ui::SemanticsRole::heading, .merge = true},
                         ui::Row({.mainAxisSize = ui::MainAxisSize::min, .spacing = 8}, std::move(row)));
  });
}

// An empty onRetry still draws the button, but disabled, as GameButton treats an empty onTap.
ui::Ref GamesProblem(std::string text, std::function<void()> onRetry) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    return ui::Box(
        {.padding = ui::Insets::all(20), .decoration = {.color = c.card, .radius = 16}},
        ui::Column(
            {.spacing = 14},
            {ui::Text(text, {.style = AppTypography::body(14, {.color = c.text}), .align = ui::TextAlign::center}),
             GameButton({.label = tr("Try again"), .onTap = onRetry, .look = GameButtonLook::plain})}));
  });
}

ui::Ref GamesTextLink(std::string label, std::function<void()> onTap, std::optional<IconData> icon) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Refs row;
    if (icon) row.push_back(AppIcon(*icon, {.size = 14, .color = c.brand}));
    row.push_back(ui::Text(label, {.style = AppTypography::body(13, {.color = c.brand, .weight = 600})}));
    // Announced as a link and not as a button. There is no disabled form as in GameButton: onTap
    // goes straight to Tactile.
    return Tactile({.onTap = onTap, .semanticLabel = label, .semanticRole = ui::SemanticsRole::link},
                   ui::Row({.mainAxisSize = ui::MainAxisSize::min, .spacing = 6}, std::move(row)));
  });
}

// Highlighting switches fill, border and text colour together, so the label stays readable on the
// brand colour. The chip takes no taps and has no label beyond its text.
ui::Ref GameChip(std::string label, bool highlighted) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    return ui::Box({.padding = {12, 6, 12, 6},
                    .decoration = {.color = highlighted ? c.brand : c.card,
                                   .radius = 14,
                                   .border = highlighted ? ui::Border{} : ui::Border::all(c.line, 1)}},
                   ui::Text(label, {.style = AppTypography::body(
                                        12, {.color = highlighted ? c.background : c.text, .weight = 600})}));
  });
}

}  // namespace bl
