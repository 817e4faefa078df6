/*
 * Turns a palette and a brightness into a complete theme and hands it down the view tree. Each
 * theme comes out of makeTheme, which derives the colours from those two inputs; that is why
 * comparing palette and brightness is enough to tell two themes apart here. Themed places a theme
 * in an AppThemeScope, and AppTheme::of and AppColors::of find the nearest one. AnimatedAppTheme
 * goes the same way, but its state keeps a shown theme that moves from the old palette to the new
 * one, building an intermediate theme at each controller step.
 */
#include "app_theme.h"

#include <stdexcept>

#include "page_transitions.h"
#include "ui/animation/animated_state.h"
#include "ui/animation/animation_controller.h"
#include "ui/animation/reduced_motion.h"
#include "ui/text.h"

namespace bl {

namespace {

class AppThemeScope : public ui::InheritedView {
 public:
  // The base takes the child and the scope keeps a share of the theme, so the raw pointer maybeOf
  // returns stays valid while the scope holds it.
  AppThemeScope(AppThemeRef theme, ui::Ref child) : InheritedView(std::move(child)), theme(std::move(theme)) {}
  const AppThemeRef theme;
  // Different pointers alone do not notify: AppTheme::build may return a new object with equal
  // contents. Palette and brightness stand for the whole theme, so a theme field that varied
  // independently of them would have to be compared here too.
  bool updateShouldNotify(const InheritedView& old) const override {
    const auto& o = static_cast<const AppThemeScope&>(old);
    return o.theme != theme && (o.theme->colors != theme->colors || o.theme->brightness != theme->brightness);
  }
};

// Fields not assigned here keep the defaults from the struct, such as the card radius of 18. A
// palette colour that should affect the look has to be wired in here.
AppThemeRef makeTheme(const AppColors& p, Brightness brightness) {
  auto t = std::make_shared<AppTheme>();
  t->brightness = brightness;
  t->colors = p;
  // The scheme's primary is the palette's brand, with the page background as the colour drawn on
  // it. The palette's own primary and onPrimary are not read in this function.
  t->scheme = AppColorScheme{.primary = p.brand,
                             .onPrimary = p.background,
                             .secondary = p.secondary,
                             .onSecondary = p.onSecondary,
                             .error = p.danger,
                             .onError = p.text,
                             .surface = p.background,
                             .onSurface = p.text,
                             .surfaceContainer = p.card,
                             .onSurfaceVariant = p.mutedText,
                             .outline = p.line,
                             .outlineVariant = p.inputLine};
  t->textTheme = AppTypography::textTheme(p.text, p.mutedText);
  // One builder for every theme, so a theme change leaves the navigators alone.
  static const auto fade = std::make_shared<const DesktopFadePageTransitionsBuilder>(t->pageTransitionMs);
  // The shared builder takes its duration when the first theme is made, from the field's default
  // of 160. A value set on a later theme would not reach it.
  t->pageTransitions = fade;
  t->scaffoldBackground = p.background;
  t->canvas = p.background;
  t->divider.color = p.line;
  t->icon.color = p.text;
  t->selection.cursor = p.text;
  // The selection is the text colour at 0.22 opacity, so it follows the palette without a colour
  // of its own.
  t->selection.selection = p.text.withOpacity(0.22);
  t->appBar.background = p.background;
  t->appBar.foreground = p.text;
  t->appBar.darkStatusIcons = brightness == Brightness::light;
  t->card.color = p.card;
  // The label carries no colour, which lets both buttons share it while each names its own
  // foreground.
  const ui::TextStyle label = AppTypography::body(13, {.weight = 500});
  t->filledButton = AppButtonTheme{.background = p.brand,
                                   .foreground = p.background,
                                   .label = label,
                                   .radius = 999,
                                   .padding = ui::Insets::symmetric(18, 12)};
  // No background is given, so that optional stays empty; the filled button is the reverse, with a
  // background and no side.
  t->outlinedButton = AppButtonTheme{
      .foreground = p.text, .side = p.line, .label = label, .radius = 999, .padding = ui::Insets::symmetric(18, 12)};
  t->input = AppInputTheme{.fill = p.card,
                           .hint = AppTypography::body(13, {.color = p.mutedText}),
                           .radius = 999,
                           .border = p.inputLine,
                           .focusedBorder = p.ring,
                           .focusedWidth = 1.5,
                           .contentPadding = ui::Insets::symmetric(16, 14)};
  t->bottomSheet.background = p.sheet;
  return t;
}

class AnimatedThemeView : public ui::StatefulView {
 public:
  AnimatedThemeView(AppThemeRef theme, ui::Ref child, std::int64_t durationMs)
      : theme(std::move(theme)), child(std::move(child)), durationMs(durationMs) {}
  const AppThemeRef theme;
  const ui::Ref child;
  const std::int64_t durationMs;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// _shown is what build paints, _to is the target and _from the starting point of the current
// glide. Outside a glide _shown and _to are the same object.
class AnimatedThemeState : public ui::AnimatedState<AnimatedThemeView> {
 public:
  void initState() override {
    _shown = view().theme;
    _to = view().theme;
    // Starting at 1.0 means at rest on the target, so the first theme appears without a glide.
    // _from is still null then and is read only for values below 1, which come after didUpdateView
    // has set it.
    _controller = ui::AnimationController::make({.durationMs = view().durationMs, .value = 1.0, .vsync = vsync()});
    _frames = _controller->listen([this] {
      const double t = _controller->value();
      if (t >= 1) {
        // The end of a glide shows the target object itself, not an interpolated copy, so later
        // pointer comparisons match.
        _shown = _to;
      } else {
        // Colours blend, but brightness cannot, so it flips halfway: at 0.49 it is still the old
        // one, at 0.5 the new one.
        _shown =
            AppTheme::fromPalette(_from->colors.lerp(&_to->colors, t), t < 0.5 ? _from->brightness : _to->brightness);
      }
      setState();
    });
  }

  void didUpdateView(const AnimatedThemeView& old) override {
    // Catches a parent rebuild with the same theme object, as happens with the shared dark theme.
    if (view().theme == _to) return;
    // An equal theme in a new object replaces the target without restarting the glide. While one
    // is running, the listener picks up the new _to by itself; at rest _shown has to be moved
    // along here.
    if (view().theme->colors == _to->colors && view().theme->brightness == _to->brightness) {
      _to = view().theme;
      if (!_controller->isRunning()) _shown = _to;
      return;
    }
    // Starting from what is on screen keeps an interrupted glide smooth: a change at 0.3 continues
    // from that blended palette instead of jumping back. _to must be set before the controller
    // moves, because the listener reads it.
    _from = _shown;
    _to = view().theme;
    _controller->setDurationMs(view().durationMs);
    // With motion reduced to nothing the target is shown at once. _shown is assigned directly, so
    // the result does not depend on the controller reporting a value it may already hold.
    if (ui::motionMs(view().durationMs) <= 0) {
      _controller->setValue(1.0);
      _shown = _to;
      return;
    }
    _controller->forward(0.0);
  }

  ui::Ref build(ui::Context&) override { return Themed(_shown, view().child); }

 private:
  AppThemeRef _from, _to, _shown;
  ui::AnimationControllerRef _controller;
  // Declared after the controller and therefore destroyed before it, along with the callback that
  // captures this.
  base::Subscription _frames;
};

std::unique_ptr<ui::StateBase> AnimatedThemeView::createState() const { return std::make_unique<AnimatedThemeState>(); }

}  // namespace

// A null other returns this palette unchanged.
AppColors AppColors::lerp(const AppColors* other, double t) const {
  if (!other) return *this;
  auto l = [t](ui::Color a, ui::Color b) { return ui::Color::lerp(a, b, t); };
  const AppColors& o = *other;
  // The initialisers must follow the declaration order of AppColors. A colour added there needs a
  // line here, or it falls back to its default during a glide.
  return AppColors{.background = l(background, o.background),
                   .text = l(text, o.text),
                   .card = l(card, o.card),
                   .onCard = l(onCard, o.onCard),
                   .sheet = l(sheet, o.sheet),
                   .onSheet = l(onSheet, o.onSheet),
                   .primary = l(primary, o.primary),
                   .onPrimary = l(onPrimary, o.onPrimary),
                   .secondary = l(secondary, o.secondary),
                   .onSecondary = l(onSecondary, o.onSecondary),
                   .muted = l(muted, o.muted),
                   .mutedText = l(mutedText, o.mutedText),
                   .highlight = l(highlight, o.highlight),
                   .onHighlight = l(onHighlight, o.onHighlight),
                   .danger = l(danger, o.danger),
                   .line = l(line, o.line),
                   .inputLine = l(inputLine, o.inputLine),
                   .brand = l(brand, o.brand),
                   .ring = l(ring, o.ring),
                   .wordmark = l(wordmark, o.wordmark),
                   .ink = l(ink, o.ink)};
}

const AppColors& AppColors::of(ui::Context& cx) { return AppTheme::of(cx).colors; }

const AppThemeRef& AppTheme::dark() {
  static const AppThemeRef theme = makeTheme(AppLook::dark.colors, AppLook::dark.brightness);
  return theme;
}

AppThemeRef AppTheme::build(const AppLook& look, std::optional<std::string_view> accentId) {
  // An accent id that byId does not resolve counts as no accent. Returning the shared object lets
  // didUpdateView stop at its pointer check; other looks get a new object per call and rely on its
  // comparison by value.
  if (look == AppLook::dark && !AppAccent::byId(accentId)) return dark();
  return makeTheme(colorsFor(look, accentId), look.brightness);
}

AppThemeRef AppTheme::fromPalette(const AppColors& p, Brightness brightness) { return makeTheme(p, brightness); }

// Looking the scope up through dependOn ties the calling view to it, so updateShouldNotify decides
// whether that view hears of a new theme.
const AppTheme* AppTheme::maybeOf(ui::Context& cx) {
  const auto* scope = cx.dependOn<AppThemeScope>();
  return scope ? scope->theme.get() : nullptr;
}

const AppTheme& AppTheme::of(ui::Context& cx) {
  if (const AppTheme* t = maybeOf(cx)) return *t;
  throw std::logic_error("no AppTheme above this view");
}

ui::Ref Themed(AppThemeRef theme, ui::Ref child) {
  // The text style and the transitions are copied out first, because the call below gives theme
  // away by move.
  ui::TextStyle text = theme->textTheme.bodyMedium;
  ui::PageTransitionsBuilderRef transitions = theme->pageTransitions;
  return ui::make<AppThemeScope>(
      std::move(theme),
      ui::PageTransitionsTheme(std::move(transitions), ui::DefaultTextStyle(std::move(text), std::move(child))));
}

ui::Ref AnimatedAppTheme(AppThemeRef theme, ui::Ref child, std::int64_t durationMs) {
  return ui::make<AnimatedThemeView>(std::move(theme), std::move(child), durationMs);
}

// This scope sits nearer to the child than the app's own, so lookups below it find the dark theme
// first.
ui::Ref alwaysDark(ui::Ref child) { return Themed(AppTheme::dark(), std::move(child)); }

}  // namespace bl
