/*
 * Shows a settings card where tapping a tile picks a look and tapping a swatch picks an accent.
 * The card holds no choice of its own: a tap spawns the pick in AppearancePrefs, the prefs
 * announce the change, and a PrefsSliceView compares a short text of what it shows with the last
 * one, building again if they differ. The tiles' miniatures are drawn by a painter from a look's
 * colours. Where a look is looked up by id, finding none stands for following the device, in the
 * preview as in the default swatch.
 */
#include "features/me/widgets/appearance_card.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/app_typography.h"
#include "core/theme/appearance_prefs.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/settings_kit.h"
#include "core/widgets/tactile.h"
#include "features/me/widgets/settings_icons.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

using palette_detail::rgb;

constexpr ui::Color kHouseAmber = rgb(0xE8A13A);
constexpr ui::Color kHouseAmberLight = rgb(0x9C5A0C);

// Light to the right of a diagonal, over dark.
ui::Path diagonal(ui::Size s) {
  // The slanted edge runs from 62% of the width at the top to 38% at the bottom: on a 100 by 60
  // preview from (62, 0) to (38, 60), crossing the middle at x = 50.
  ui::Path p;
  p.moveTo(0.62 * s.width, 0).lineTo(s.width, 0).lineTo(s.width, s.height).lineTo(0.38 * s.width, s.height).close();
  return p;
}

// A preview sits inside its tile's border, thicker once picked, and rounds its corners to match.
double previewInset(bool selected) { return selected ? 2 : 1; }
// Gives 15 inside the thin border and 14 inside the thick one. The 16 has to equal the frame's
// radius in lookTile, or border and picture no longer run parallel round the corners.
double previewRadius(bool selected) { return 16 - previewInset(selected); }

// A look's preview in its rounded frame; without a look, the device's: dark with light beyond a diagonal.
// Its corners are clipped here rather than by a clip around it, so a kept picture lays down in one step.
class LookPreview : public ui::Painter {
 public:
  LookPreview(const AppLook* look, std::string accent, bool selected)
      : _look(look), _accent(std::move(accent)), _selected(selected), _radius(previewRadius(selected)) {}

  // Without a look the dark miniature is painted whole, then the light one over it through a
  // second clip. Clips intersect, so the light part keeps the rounded corners too, and the single
  // restore drops both.
  void paint(ui::Canvas& c, ui::Size s) const override {
    c.save();
    c.clipRRect({0, 0, s.width, s.height}, ui::Radius(_radius));
    paintLook(c, s, _look ? *_look : AppLook::dark, _accent);
    if (!_look) {
      c.clipPath(diagonal(s));
      paintLook(c, s, AppLook::light, _accent);
    }
    c.restore();
  }

  // Positions and sizes are fractions of W and H, so the layout holds at any tile width. The
  // accent is used twice: in colorsFor for the palette, and in previewButtonColour for the button
  // on the banner.
  static void paintLook(ui::Canvas& c, ui::Size s, const AppLook& look, const std::string& accent) {
    const double W = s.width, H = s.height;
    const AppColors p = colorsFor(look, accent);
    const ui::Radius pill(99);
    c.drawRect({0, 0, W, H}, {.color = p.background});
    c.drawRRect({0.07 * W, 0.11 * H, 0.24 * W, 0.07 * H}, pill, {.color = p.text});
    // Two toggles at the top right, the first one on.
    const double tw = (0.30 * W - 0.024 * W) / 2, th = 0.11 * H, tx = W - 0.07 * W - 0.30 * W, ty = 0.09 * H;
    for (int i = 0; i < 2; ++i) {
      const ui::Rect r{tx + i * (tw + 0.024 * W), ty, tw, th};
      c.drawRRect(r, pill, {.color = p.card});
      c.drawRRect(r, pill, {.color = p.line, .style = ui::PaintStyle::stroke});
      if (i == 0)
        c.drawRRect({r.x + r.width * 0.35, r.y + r.height * 0.35, r.width * 0.3, r.height * 0.3}, pill,
                    {.color = p.ring});
    }
    // The hero banner, dark in every look, with its text bar and button.
    const ui::Rect banner{0.07 * W, 0.27 * H, W - 0.14 * W, 0.34 * H};
    c.drawRRect(banner, ui::Radius(8), {.gradient = ui::Gradient::linear({rgb(0x0E0E0D), rgb(0x3B3128)})});
    c.drawRRect({banner.x + 0.05 * W, banner.y + 0.075 * H, 0.30 * W, 0.045 * H}, pill,
                {.color = ui::Color::white.withOpacity(0.9)});
    c.drawRRect({banner.x + 0.05 * W, banner.y + banner.height - 0.06 * H - 0.07 * H, 0.19 * W, 0.07 * H}, pill,
                {.color = previewButtonColour(look, accent)});
    // Four posters along the bottom.
    static const std::pair<std::uint32_t, std::uint32_t> kPosters[] = {
        {0x5B3A29, 0x1F1712}, {0x2F4858, 0x121C22}, {0x7A5C2E, 0x2A1F10}, {0x463A5C, 0x16121F}};
    // Four posters and three gaps fill the width between the side margins. At W = 200 that is 172,
    // with a gap of 6 and posters of (172 - 18) / 4 = 38.5, so the last one ends at 186, level
    // with the banner.
    const double rowW = W - 0.14 * W, gap = 0.03 * W, pw = (rowW - 3 * gap) / 4, ph = 0.22 * H;
    const double py = H - 0.09 * H - ph;
    for (int i = 0; i < 4; ++i)
      c.drawRRect({0.07 * W + i * (pw + gap), py, pw, ph}, ui::Radius(4),
                  {.gradient = ui::Gradient::linear({rgb(kPosters[i].first), rgb(kPosters[i].second)},
                                                    ui::Alignment::topLeft, ui::Alignment::bottomRight)});
  }

  // The picture depends on the look, the accent and the corners alone: tiles shown again lay down kept pixels.
  std::string keepKey() const override {
    // Whatever changes the picture at a given size has to be in this text, or a kept one is laid
    // down in place of another. _selected is covered by the radius, 15 or 14.
    return "look-preview|" + std::string(_look ? _look->id : kSystemLook) + "|" + _accent + "|" +
           std::to_string(_radius);
  }

  // A first visit shows the looks' backgrounds while their previews are rastered between frames.
  bool paintPlaceholder(ui::Canvas& c, ui::Size s) const override {
    c.drawRRect({0, 0, s.width, s.height}, ui::Radius(_radius), {.color = (_look ? *_look : AppLook::dark).colors.background});
    return true;
  }

  // Picked or dropped, the tile shows the other preview, a border's width further in or out.
  std::vector<Variant> keptVariants(ui::Size s) const override {
    // Going from unpicked to picked gives d = 2 - 1 = 1, so the other preview starts 1 further in
    // and is 2 smaller both ways; going back gives d = -1 and it grows by as much.
    const double d = previewInset(!_selected) - previewInset(_selected);
    return {{std::make_shared<LookPreview>(_look, _accent, !_selected), {d, d, s.width - 2 * d, s.height - 2 * d}}};
  }

  bool shouldRepaint(const ui::Painter& old) const override {
    // The cast needs old to be a LookPreview too. _selected is not compared, since _radius is
    // derived from it.
    const auto& o = static_cast<const LookPreview&>(old);
    return o._look != _look || o._accent != _accent || o._radius != _radius;
  }

 private:
  const AppLook* _look;
  std::string _accent;
  bool _selected;
  double _radius;
};

ui::Ref preview(const AppLook* look, const std::string& accent, bool selected) {
  return ui::CustomPaint({.painter = std::make_shared<LookPreview>(look, accent, selected), .overflow = 0},
                         ui::Expand());
}

ui::Ref radioMark(const AppColors& c, bool selected) {
  return ui::Padding(
      {.top = 1},
      ui::AnimatedContainer(
          {.width = 18,
           .height = 18,
           .decoration = {.color = selected ? c.ring : ui::Color::transparent,
                          .shape = ui::Shape::circle,
                          .border = ui::Border::all(selected ? c.ring : c.text.withOpacity(0.3), 1.5)},
           .alignment = ui::Alignment::center},
          {.durationMs = 160}, selected ? AppIcon(AppIcons::check, {.size = 12, .color = c.background}) : nullptr));
}

// The id goes to AppLook::byId for the preview and to pickLook on a tap. The device tile relies on
// byId finding no look for kSystemLook, which LookPreview takes as the device.
struct LookChoice {
  std::string id, label, blurb;
};

const std::vector<LookChoice>& lookChoices() {
  // Built on the first call and kept from then on. lookGrid's builders hold references into the
  // list, so it must not be changed or rebuilt later.
  static const std::vector<LookChoice> choices = [] {
    std::vector<LookChoice> out;
    for (const AppLook* look : AppLook::values())
      out.push_back({std::string(look->id), std::string(look->label), std::string(look->blurb)});
    out.push_back({std::string(kSystemLook), "Match my device", "Dark or Light, as your device is set"});
    return out;
  }();
  return choices;
}

ui::Ref lookTile(const AppColors& c, const LookChoice& choice, const std::string& accent, bool selected, double width) {
  const double h = width / 1.6;
  // The padding equals the border's width, so the preview starts where the border ends: in a frame
  // of 160 by 100 it measures 158 by 98 unpicked and 156 by 96 picked.
  ui::Ref frame = ui::AnimatedContainer(
      {.width = width,
       .height = h,
       .decoration = {.radius = 16, .border = ui::Border::all(selected ? c.ring : c.line, selected ? 2 : 1)}},
      {.durationMs = 180}, ui::Padding(ui::Edges::from(ui::Insets::all(previewInset(selected))),
                                          preview(AppLook::byId(choice.id), accent, selected)));
  ui::Ref caption = ui::Row(
      {.crossAxis = ui::CrossAxisAlignment::start},
      {radioMark(c, selected), ui::Gap(8),
       ui::Expanded(ui::Column(
           {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
           {ui::Text(choice.label, {.style = AppTypography::body(13.5, {.color = c.text, .weight = 600})}), ui::Gap(2),
            ui::Text(choice.blurb, {.style = AppTypography::prose(c.mutedText, 11.5)})}))});
  return Tactile({.onTap = [id = choice.id] { base::spawn(AppearancePrefs::instance().pickLook(id)); },
                  .scale = 0.955,
                  .semanticLabel = choice.label + " look",
                  .selected = selected},
                 ui::Sized({.width = width}, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch,
                                                         .mainAxisSize = ui::MainAxisSize::min},
                                                        {frame, ui::Gap(9), caption})),
                 ui::Key("look-" + choice.id));
}

// Shows build(), built again on a change of the prefs only when slice() of them changes: a look
// tile when its own selection or the accent does, not on every pick.
class PrefsSliceView : public ui::StatefulView {
 public:
  PrefsSliceView(std::function<std::string()> slice, std::function<ui::Ref(ui::Context&)> build)
      : slice(std::move(slice)), build(std::move(build)) {}
  std::unique_ptr<ui::StateBase> createState() const override;
  // Has to cover what build reads from the prefs: a change it leaves out does not rebuild the
  // view. It runs again on each announced change, so keep it cheap.
  std::function<std::string()> slice;
  std::function<ui::Ref(ui::Context&)> build;
};

class PrefsSliceState : public ui::State<PrefsSliceView> {
 public:
  void initState() override {
    _shown = view().slice();
    _changes = AppearancePrefs::instance().listen([this] {
      std::string now = view().slice();
      // An equal text ends the matter here without a rebuild. The new text is stored along with
      // the rebuild, so the next change is compared with what is on screen.
      if (mounted() && now != _shown) setState([&] { _shown = std::move(now); });
    });
  }
  // The new view may bring another slice, so the text is taken afresh; otherwise the next prefs
  // change would be measured against the old view's value.
  void didUpdateView(const PrefsSliceView&) override { _shown = view().slice(); }
  void dispose() override { _changes = {}; }
  ui::Ref build(ui::Context& cx) override { return view().build(cx); }

 private:
  std::string _shown;
  base::Subscription _changes;
};

std::unique_ptr<ui::StateBase> PrefsSliceView::createState() const { return std::make_unique<PrefsSliceState>(); }

ui::Ref lookGrid() {
  return ui::LayoutBuilder([](ui::Context&, const ui::Constraints& box) {
    const int columns = lookGridColumns(box.maxWidth);
    // The 12 must match the Wrap's spacing below, or the counted columns no longer fit the line.
    // At 400 two tiles get (400 - 12) / 2 = 194; at 520 three get (520 - 24) / 3, about 165.
    const double width = (box.maxWidth - (columns - 1) * 12) / columns;
    ui::Refs tiles;
    for (const LookChoice& choice : lookChoices()) {
      // Gives "picked|" and the accent for the chosen tile, "|" and the accent for the others. A
      // new look so changes the text of the old choice and the new one, while a new accent changes
      // it for every tile, as each miniature is painted with it.
      auto slice = [id = choice.id] {
        const AppearancePrefs& prefs = AppearancePrefs::instance();
        return (prefs.look() == id ? "picked|" : "|") + prefs.accent();
      };
      // choice refers into the static list, so the reference outlasts this layout pass; width is a
      // local and is copied.
      tiles.push_back(ui::make<PrefsSliceView>(slice, [&choice, width](ui::Context& cx) {
        const AppearancePrefs& prefs = AppearancePrefs::instance();
        return lookTile(AppColors::of(cx), choice, prefs.accent(), prefs.look() == choice.id, width);
      }));
    }
    return ui::Wrap({.spacing = 12, .runSpacing = 16}, std::move(tiles));
  });
}

// What the accent row shows of the prefs: the accent, and the look through its default swatch.
std::string accentSlice() {
  const AppearancePrefs& prefs = AppearancePrefs::instance();
  const AppLook* look = AppLook::byId(prefs.look());
  // Nothing follows the bar when the id names no look. The theme's brightness, which accentRow
  // also uses, comes from its context and is not part of this text.
  return prefs.accent() + "|" + (look ? std::string(look->id) : std::string());
}

ui::Ref accentRow(ui::Context& cx) {
  const std::string look = AppearancePrefs::instance().look();
  const std::string accent = AppearancePrefs::instance().accent();
  const AppColors& c = AppColors::of(cx);
  const Brightness theme = AppTheme::of(cx).brightness;
  struct Swatch {
    std::string id, label;
    ui::Color colour;
  };
  // The default goes first under kAutoAccent and is ticked when the prefs hold that id. Its colour
  // depends on the look as well as the theme, while the named accents below depend on the theme's
  // brightness alone.
  std::vector<Swatch> swatches = {{std::string(kAutoAccent), "Default", defaultAccentSwatch(look, theme)}};
  for (const AppAccent* a : AppAccent::values())
    swatches.push_back({std::string(a->id), std::string(a->label),
                        theme == Brightness::dark ? a->darkColour : a->lightColour});
  ui::Refs columns;
  for (const Swatch& s : swatches) {
    const bool selected = s.id == accent;
    // The ring is transparent rather than missing when unpicked, so its width stays 2 and a pick
    // changes the colour alone.
    ui::Ref circle = ui::AnimatedContainer(
        {.width = 44,
         .height = 44,
         .padding = ui::Insets::all(2),
         .decoration = {.shape = ui::Shape::circle,
                        .border = ui::Border::all(selected ? c.text : ui::Color::transparent, 2)}},
        {.durationMs = 160},
        ui::Box({.decoration = {.color = s.colour, .shape = ui::Shape::circle}, .alignment = ui::Alignment::center},
                selected ? AppIcon(AppIcons::check, {.size = 18, .color = theme == Brightness::dark
                                                                                 ? rgb(0x0E0E0D)
                                                                                 : ui::Color::white})
                         : nullptr));
    ui::Ref label = ui::Text(s.label, {.style = AppTypography::body(11.5, {.color = selected ? c.text : c.mutedText,
                                                                           .weight = selected ? 600 : 400}),
                                       .maxLines = 1,
                                       .align = ui::TextAlign::center,
                                       .overflow = ui::TextOverflow::ellipsis});
    columns.push_back(Tactile(
        {.onTap = [id = s.id] { base::spawn(AppearancePrefs::instance().pickAccent(id)); },
         .scale = 0.955,
         .semanticLabel = s.label + " accent",
         .selected = selected},
        ui::Sized({.width = 54}, ui::Column({.mainAxisSize = ui::MainAxisSize::min}, {circle, ui::Gap(6), label})),
        ui::Key("accent-" + s.id)));
  }
  return ui::Wrap({.spacing = 14, .runSpacing = 14}, std::move(columns));
}

class AppearanceView : public ui::StatefulView {
 public:
  AppearanceView() : StatefulView(ui::Key("settings-appearance")) {}
  std::unique_ptr<ui::StateBase> createState() const override;
};

class AppearanceState : public ui::State<AppearanceView> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    return SettingsCard(
        {.title = "Appearance",
         .subtitle = "How Brisalune looks, here and on the website. The player stays dark in every look.",
         .icon = SettingsIcons::palette,
         .iconColor = c.ring,
         .child = ui::Column(
             {.crossAxis = ui::CrossAxisAlignment::stretch},
             {lookGrid(), ui::Gap(22),
              ui::Text("Accent colour", {.style = AppTypography::body(14, {.color = c.text, .weight = 600})}),
              ui::Gap(4),
              ui::Text("Buttons, chips and links, in any look. Ratings stay gold.",
                       {.style = AppTypography::prose(c.mutedText, 12.5)}),
              ui::Gap(14), ui::make<PrefsSliceView>(accentSlice, [](ui::Context& cx) { return accentRow(cx); })})});
  }
};

std::unique_ptr<ui::StateBase> AppearanceView::createState() const { return std::make_unique<AppearanceState>(); }

}  // namespace

ui::Color defaultAccentSwatch(std::string_view lookId, Brightness theme) {
  // A look's brand wins whatever the theme; the brightness decides just when the id names no look.
  if (const AppLook* look = AppLook::byId(lookId)) return look->colors.brand;
  return theme == Brightness::dark ? kHouseAmber : kHouseAmberLight;
}

ui::Color previewButtonColour(const AppLook& look, std::optional<std::string_view> accentId) {
  // The button lies on the banner, which is dark in light looks too, so the accent's dark variant
  // serves both. Likewise a light look without a known accent gets 0xE8A13A here, not its own
  // brand.
  if (const AppAccent* a = AppAccent::byId(accentId)) return a->darkColour;
  return look.brightness == Brightness::light ? kHouseAmber : look.colors.brand;
}

// A width of exactly 520 already gives three columns. lookGrid divides by the result, so it must
// stay above 0.
int lookGridColumns(double width) { return width >= 520 ? 3 : 2; }

ui::Ref AppearanceCard() { return ui::make<AppearanceView>(); }

}  // namespace bl
