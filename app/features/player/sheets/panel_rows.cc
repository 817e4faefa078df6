/*
 * Builds the rows of the player's side panels and passes each change on through the callbacks in
 * their options. A value is drawn from the options alone, so a control moves only once the owner
 * rebuilds it with the new value. The exception is the slider, which keeps the pointer's last
 * proposal between a drag and its release. CaptionAppearance sits on top of the other rows: it
 * derives a whole new style from the one it was given, hands it to the owner, and saves it through
 * SubtitleStylePrefs.
 */
#include "features/player/sheets/panel_rows.h"

#include <algorithm>
#include <cmath>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/player/data/audio_boost.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/text.h"
#include "ui/tooltip/tooltip.h"

namespace bl {
namespace {

const IconData kMinus = {AppIcons::detail::path("M5 12H19")};
// Stands in for the flag when languageFlagAsset finds no picture for a label.
const IconData kGlobe = {AppIcons::detail::circle("12", "12", "8.5"), AppIcons::detail::path("M3.5 12H20.5"),
                         AppIcons::detail::path("M12 3.5C9 7 9 17 12 20.5C15 17 15 7 12 3.5")};
const ui::Color kWhite(0xFFFFFFFF);

// The label itself is the lookup key, so a row that shows a flag needs a label languageFlagAsset
// recognises; others get the globe.
ui::Ref flag(ui::Context& cx, const std::string& label) {
  auto asset = languageFlagAsset(label);
  if (!asset) return AppIcon(kGlobe, {.size = 20, .color = c(cx).mutedText});
  std::string name = *asset;
  // assetImage is given the name without its leading folder, so "assets/x.png" becomes "x.png";
  // the 7 is the length of "assets/". Names without that prefix pass unchanged.
  if (name.rfind("assets/", 0) == 0) name = name.substr(7);
  return ui::ClipOval(ui::Image(ui::assetImage(name), {.width = 26, .height = 26, .fit = ui::BoxFit::cover}));
}

class PickerRowView : public ui::StatelessView {
 public:
  PickerRowView(PickerRowOptions o, ui::Key key) : StatelessView(std::move(key)), o(std::move(o)) {}
  const PickerRowOptions o;

  ui::Ref build(ui::Context& cx) const override {
    const AppColors& p = c(cx);
    ui::Ref lead;
    // An explicit leading view wins over the slot. With leadingSlot but no showFlag the slot stays
    // empty yet keeps its 26 pixels, so the label lines up with those of rows that do have a
    // picture.
    if (o.leading)
      lead = ui::Sized({.width = 26, .height = 26}, ui::Center(o.leading));
    else if (o.leadingSlot)
      lead = ui::Sized({.width = 26, .height = 26}, o.showFlag ? ui::Center(flag(cx, o.label)) : nullptr);
    ui::Ref trail = o.trailing;
    // The brand dot marks the selection only when the caller gave no trailing view; with one, the
    // fill and the border are what still show it.
    if (!trail && o.selected)
      trail = ui::Box({.width = 8, .height = 8, .decoration = {.color = p.brand, .shape = ui::Shape::circle}});
    ui::Refs line;
    if (lead) line.insert(line.end(), {lead, ui::Gap(12)});
    // Expanded gives the label all the width left over, which pushes the trailing view to the
    // right edge. A long label is held to one line, and rows with a leading view use the larger
    // text.
    line.push_back(ui::Expanded(ui::Text(
        o.label, {.style = {.size = lead ? 17.0 : 14.5, .weight = 600, .color = o.enabled ? p.text : p.mutedText},
                  .maxLines = 1})));
    if (trail) line.insert(line.end(), {ui::Gap(10), trail});
    ui::Decoration fill{.color = kWhite.withOpacity(o.selected ? 0.13 : 0.035), .radius = 14};
    if (o.selected) fill.border = ui::Border::all(kWhite.withOpacity(0.25), 1);
    ui::Ref box = ui::Box({.padding = ui::Edges{.horizontal = 14, .vertical = 12}, .decoration = fill}, ui::Row(line));
    // Disabling drops the tap handler but leaves the selected state alone, so a row can be both
    // selected and disabled.
    return Tactile({.onTap = o.enabled ? o.onTap : nullptr, .selected = o.selected}, box);
  }
};

// The action is held in the builder's closure and attached only while enabled. The label serves as
// both the tooltip and the key.
ui::Ref StepButton(const IconData& icon, const std::string& label, bool enabled, std::function<void()> action) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& p = c(cx);
    // The visible face is 32 pixels, centred in a 44 pixel box that takes the taps, so the target
    // is larger than what is drawn.
    ui::Ref face = ui::Box({.width = 44, .height = 44, .alignment = ui::Alignment::center},
                           ui::Box({.width = 32,
                                    .height = 32,
                                    .decoration = {.color = kWhite.withOpacity(enabled ? 0.08 : 0.03), .radius = 10},
                                    .alignment = ui::Alignment::center},
                                   AppIcon(icon, {.size = 18, .color = enabled ? p.text : p.mutedText})));
    return ui::Tooltip({.message = label}, Tactile({.onTap = enabled ? action : nullptr}, face, ui::Key(label)));
  });
}

// A horizontal slider: a tap or a drag proposes the value under the pointer,
// snapped to the divisions; letting go reports the last one.
class SliderView : public ui::StatefulView {
 public:
  explicit SliderView(SliderBlockOptions o) : o(std::move(o)) {}
  const SliderBlockOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Pointer events run through propose, which reports a value and remembers it, and then release,
// which reports the remembered one as final. The thumb is drawn from the view's value, so it
// follows a drag only if the owner feeds onChanged back in.
class SliderState : public ui::State<SliderView> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const auto& o = view().o;
    const AppColors& p = c(cx);
    const double span = o.max - o.min;
    // An empty range puts the thumb at the left end instead of dividing by zero, and the clamp
    // keeps an out of range value on the track.
    const double t = span > 0 ? (std::clamp(o.value, o.min, o.max) - o.min) / span : 0;
    return ui::LayoutBuilder([this, t, ring = p.ring](ui::Context&, const ui::Constraints& box) {
      const double width = box.maxWidth;
      // Kept for propose, which needs the laid out width to turn a pointer position into a value.
      _width = width;
      // The thumb is 18 wide, so its left edge travels width - 18. The track is inset by 9, half a
      // thumb, and the filled part is thumbX wide from there, so it ends under the thumb's centre.
      const double thumbX = t * (width - 18);
      return semantics(ui::GestureDetector(
          {.onTapDown = [this](const ui::TapDetails& d) { propose(d.local.x); },
           .onTapUp = [this](const ui::TapDetails&) { release(); },
           .onHorizontalDragStart = [this](const ui::DragStartDetails& d) { propose(d.local.x); },
           .onHorizontalDragUpdate = [this](const ui::DragUpdateDetails& d) { propose(d.local.x); },
           .onHorizontalDragEnd = [this](const ui::DragEndDetails&) { release(); },
           .behavior = ui::HitBehavior::opaque},
          ui::Sized(
              {.width = width, .height = 32},
              ui::Stack({
                  ui::Positioned(
                      {.left = 9, .top = 14, .right = 9},
                      ui::Box({.height = 4, .decoration = {.color = kWhite.withOpacity(0.18), .radius = 2}})),
                  ui::Positioned({.left = 9, .top = 14},
                                 ui::Box({.width = thumbX, .height = 4, .decoration = {.color = ring, .radius = 2}})),
                  ui::Positioned(
                      {.left = thumbX, .top = 7},
                      ui::Box({.width = 18, .height = 18, .decoration = {.color = ring, .shape = ui::Shape::circle}})),
              }))));
    });
  }

 private:
  // Read as one slider with its label and value text; a reader steps it by one division.
  ui::Ref semantics(ui::Ref track) {
    const auto& o = view().o;
    // The max with 1 keeps a slider without divisions from dividing by zero; there one step covers
    // the whole range. For 0 to 180 in 15 divisions a step is 12.
    const double step = (o.max - o.min) / std::max(1, o.divisions);
    const double now = std::clamp(o.value, o.min, o.max);
    // Makes the handler for one direction. A step is a complete change, so it reports onChanged
    // and then onChangeEnd, just as a drag with its release would; at either end of the range,
    // where the clamp leaves the value as it was, it reports nothing.
    auto by = [this, step, now](int direction) {
      return [this, step, now, direction] {
        const auto& o = view().o;
        const double next = std::clamp(now + direction * step, o.min, o.max);
        if (next == now) return;
        if (o.onChanged) o.onChanged(next);
        if (o.onChangeEnd) o.onChangeEnd(next);
      };
    };
    return ui::Semantics({.label = o.label,
                          .value = o.valueText,
                          .role = ui::SemanticsRole::slider,
                          .actions = {.increase = by(1), .decrease = by(-1)},
                          .current = now,
                          .minimum = o.min,
                          .maximum = o.max,
                          .step = step},
                         std::move(track));
  }
  void propose(double x) {
    const auto& o = view().o;
    // Inverts the drawing geometry: x = 9 is the minimum and x = width - 9 the maximum, with
    // positions beyond them clamped. The lower bound of 1 avoids a zero or negative divisor on a
    // very narrow track.
    const double t = std::clamp((x - 9) / std::max(1.0, _width - 18), 0.0, 1.0);
    // Rounds to the nearest division, or stays continuous when there are none. With width 218 and
    // x = 109, t is 0.5; for 16 to 52 in 36 divisions that is step 18, hence 34.
    const double snapped = o.divisions > 0 ? std::round(t * o.divisions) / o.divisions : t;
    _dragged = o.min + snapped * (o.max - o.min);
    if (o.onChanged) o.onChanged(*_dragged);
  }
  void release() {
    // Reports only if something was proposed, and the reset afterwards means a second release
    // without a new proposal reports nothing.
    if (_dragged && view().o.onChangeEnd) view().o.onChangeEnd(*_dragged);
    _dragged.reset();
  }
  double _width = 0;
  std::optional<double> _dragged;
};

std::unique_ptr<ui::StateBase> SliderView::createState() const { return std::make_unique<SliderState>(); }

ui::Ref labelled(ui::Context& cx, const std::string& label, ui::Ref rest) {
  return ui::Row({ui::Expanded(ui::Text(label, {.style = {.size = 14.5, .weight = 600, .color = c(cx).text}})), rest});
}

}  // namespace

ui::Ref PickerRow(PickerRowOptions o, ui::Key key) { return ui::make<PickerRowView>(std::move(o), std::move(key)); }

// The value has a fixed width of 54, so the buttons stay put when its text grows or shrinks. The
// bounds are the caller's: the row only obeys minusEnabled and plusEnabled.
ui::Ref StepperBlock(StepperBlockOptions o, ui::Key key) {
  return ui::Keyed(
      key, ui::Builder([o](ui::Context& cx) {
        return labelled(
            cx, o.label,
            ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                    {StepButton(kMinus, o.minusLabel, o.minusEnabled, o.onMinus),
                     ui::Sized({.width = 54},
                               ui::Text(o.value, {.style = {.size = 14.5, .weight = 600, .color = c(cx).text},
                                                  .align = ui::TextAlign::center})),
                     StepButton(AppIcons::plus, o.plusLabel, o.plusEnabled, o.onPlus)}));
      }));
}

// The heading shows valueText as given, so the caller must keep that text in step with value.
ui::Ref SliderBlock(SliderBlockOptions o, ui::Key key) {
  return ui::Keyed(
      key, ui::Builder([o](ui::Context& cx) {
        return ui::Column(
            {.crossAxis = ui::CrossAxisAlignment::stretch},
            {labelled(cx, o.label, ui::Text(o.valueText, {.style = {.size = 14, .color = c(cx).mutedText}})),
             ui::Gap(4), ui::make<SliderView>(o)});
      }));
}

namespace {

// The tick is black whatever the swatch's colour, and the 28 pixel dot sits in a 44 pixel tap
// area.
ui::Ref swatch(ui::Context& cx, const CaptionColour& colour, bool chosen, std::function<void()> onTap) {
  ui::Ref dot =
      ui::Box({.width = 28,
               .height = 28,
               .decoration = {.color = colour.color, .shape = ui::Shape::circle},
               .alignment = ui::Alignment::center},
              chosen ? AppIcon(AppIcons::check, {.size = 16, .stroke = 2.6, .color = ui::Color(0xFF000000)}) : nullptr);
  return ui::Tooltip(
      {.message = colour.name},
      Tactile(
          {.onTap = std::move(onTap), .semanticLabel = trf("Subtitle colour {0}", {colour.name}), .selected = chosen},
          ui::Box({.width = 44, .height = 44, .alignment = ui::Alignment::center}, dot),
          ui::Key(trf("Subtitle colour {0}", {colour.name}))));
}

// One slider of the style: the captions follow the drag, the store gets the release.
ui::Ref styleSlider(const CaptionAppearanceOptions& o, std::string label, std::string valueText, double value,
                    double min, double max, int divisions,
                    std::function<SubtitleStyle(const SubtitleStyle&, double)> with) {
  // Each callback applies the new value to the style the block was built with, so the other
  // settings carry over. Dragging calls onStyle alone; saving waits for the release, which spares
  // the store a write per pointer move.
  return SliderBlock({.label = std::move(label),
                      .valueText = std::move(valueText),
                      .value = value,
                      .min = min,
                      .max = max,
                      .divisions = divisions,
                      .onChanged = [o, with](double v) { o.onStyle(with(o.style, v)); },
                      .onChangeEnd = [o, with](double v) { base::spawn(SubtitleStylePrefs::save(with(o.style, v))); }},
                     ui::Key("caption-" + label));
}

}  // namespace

ui::Ref CaptionAppearance(CaptionAppearanceOptions o) {
  return ui::Builder([o](ui::Context& cx) {
    const AppColors& p = c(cx);
    const SubtitleStyle& s = o.style;
    ui::Refs swatches;
    for (const auto& colour : kCaptionPalette)
      swatches.push_back(swatch(cx, colour, colour.color == s.color, [o, colour] {
        // A tap on a colour has no drag phase, so it reports and saves at once. No swatch is
        // ticked if the current colour is not in the palette.
        const SubtitleStyle next = o.style.copyWith({.color = colour.color});
        o.onStyle(next);
        base::spawn(SubtitleStylePrefs::save(next));
      }));
    // The divisions set the slider steps: 1 for the text size (36 over 16 to 52), 0.05 or 5% for
    // the background (20 over 0 to 1), and 12 for the position (15 over 0 to 180). The sync
    // buttons go dead at -10 and 10.
    ui::Refs rows = {
        StepperBlock({.label = tr("Sync"),
                      .value = timingDelayLabel(o.delay),
                      .minusLabel = tr("Show subtitles earlier"),
                      .plusLabel = tr("Show subtitles later"),
                      .minusEnabled = o.delay > -10,
                      .plusEnabled = o.delay < 10,
                      .onMinus = [o] { o.onDelay(steppedDelay(o.delay, -1)); },
                      .onPlus = [o] { o.onDelay(steppedDelay(o.delay, +1)); }}),
        styleSlider(o, tr("Text size"), std::to_string(std::lround(s.fontSize)), s.fontSize, 16, 52, 36,
                    [](const SubtitleStyle& st, double v) { return st.copyWith({.fontSize = v}); }),
        styleSlider(o, tr("Background"), std::to_string(std::lround(s.backgroundOpacity * 100)) + "%",
                    s.backgroundOpacity, 0, 1, 20,
                    [](const SubtitleStyle& st, double v) { return st.copyWith({.backgroundOpacity = v}); }),
        styleSlider(o, tr("Position"), std::to_string(std::lround(s.lift)), s.lift, 0, 180, 15,
                    [](const SubtitleStyle& st, double v) { return st.copyWith({.lift = v}); }),
        ui::Text(tr("Colour"), {.style = {.size = 14, .color = p.mutedText}}),
        ui::Wrap({}, swatches),
        PickerRow({.label = tr("Reset"),
                   .onTap =
                       [o] {
                         // Reset restores and saves the default style, then clears the delay,
                         // calling onDelay only when there is one to clear. The dialogue only
                         // setting is left as it is.
                         o.onStyle(kDefaultSubtitleStyle);
                         base::spawn(SubtitleStylePrefs::save(kDefaultSubtitleStyle));
                         if (o.delay != 0) o.onDelay(0);
                       }}),
        PickerRow({.label = tr("Dialogue only"),
                   .selected = o.dialogueOnly,
                   .onTap = [o] { o.onDialogueOnly(!o.dialogueOnly); }}),
    };
    rows.insert(rows.end(), o.extraRows.begin(), o.extraRows.end());
    ui::Refs spaced;
    for (auto& r : rows) {
      // The gap goes before every row but the first, so the column has no stray space at its top
      // or bottom, with or without extra rows.
      if (!spaced.empty()) spaced.push_back(ui::Gap(10));
      spaced.push_back(r);
    }
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min}, spaced);
  });
}

}  // namespace bl
