/*
 * Builds two pill-shaped overlays: a skip button that holds hover and focus state, and a stateless
 * notice with an action beside its message. In the button, a tap and the accepted keys end in the
 * same press closure, while pointer and focus changes go through setState and rebuild the colours.
 * The notice passes its callback straight to a gesture detector.
 */
#include "features/player/widgets/skip_overlays.h"

#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/focus/focus.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

constexpr ui::Color kPanel{0xD9111111};

// A right-pointing triangle against a bar.
const IconData& skipNextGlyph() {
  // Built on the first call and shared from then on, so the reference handed out stays valid.
  static const IconData icon = {
      {"path",
       {{"d", "M6 6.5V17.5C6 18.3 6.9 18.8 7.6 18.3L15 13C15.6 12.6 15.6 11.4 15 11L7.6 5.7C6.9 5.2 6 5.7 6 6.5Z"},
        {"fill", "currentColor"}}},
      {"path", {{"d", "M18 6V18"}, {"stroke", "currentColor"}, {"strokeWidth", "2"}, {"strokeLinecap", "round"}}},
  };
  return icon;
}

class SkipIntroButtonState final : public ui::State<SkipIntroButtonView> {
 public:
  ui::Ref build(ui::Context&) override {
    // Either one is enough: when the pointer leaves a focused button it stays lit, and it can be
    // lit with no pointer near it.
    const bool lit = _hovered || _focused;
    const ui::Color fg = lit ? ui::Color::black : ui::Color::white;
    // Looks the callback up when pressed, not when built, and does nothing if it is empty.
    auto press = [this] {
      if (view().options.onPressed) view().options.onPressed();
    };
    ui::Ref pill = ui::Box(
        {.padding = {18, 12, 18, 12},
         .decoration = {.color = lit ? ui::Color::white : kPanel,
                        .radius = 999,
                        .border = ui::Border::all(ui::Color(0x40FFFFFF), 1)}},
        ui::Row({.mainAxisSize = ui::MainAxisSize::min, .spacing = 8},
                {ui::Text(view().options.label, {.style = AppTypography::body(15, {.color = fg, .weight = 600})}),
                 AppIcon(skipNextGlyph(), {.size = 20, .color = fg})}));
    // With autofocus the keys below work without a click first. Focus wraps the mouse and tap
    // handling, so the whole pill is one target.
    return ui::Focus(
        {.autofocus = true,
         .debugLabel = "skip",
         .onKey =
             [press](const ui::KeyEvent& e) {
               // Acts on the key going down, so the release does not skip a second time. Releases
               // and other keys are reported as ignored, which leaves them to other handlers.
               if (!e.down || (e.key != "Return" && e.key != "space" && e.key != "KP_Enter")) {
                 return ui::KeyResult::ignored;
               }
               press();
               return ui::KeyResult::handled;
             },
         .onFocusChange = [this](bool f) { setState([this, f] { _focused = f; }); }},
        ui::MouseRegion({.cursor = ui::MouseCursor::click,
                         .onEnter = [this](const ui::PointerDetails&) { setState([this] { _hovered = true; }); },
                         .onExit = [this](const ui::PointerDetails&) { setState([this] { _hovered = false; }); }},
                        ui::GestureDetector({.onTap = press, .behavior = ui::HitBehavior::opaque}, pill)));
  }

 private:
  bool _hovered = false;
  bool _focused = false;
};

}  // namespace

std::unique_ptr<ui::StateBase> SkipIntroButtonView::createState() const {
  return std::make_unique<SkipIntroButtonState>();
}

ui::Ref SkipIntroButton(SkipIntroButtonOptions o) { return ui::make<SkipIntroButtonView>(std::move(o)); }

ui::Ref SkipNotice(SkipNoticeOptions o) {
  ui::Ref action = ui::MouseRegion(
      {.cursor = ui::MouseCursor::click},
      ui::GestureDetector(
          {.onTap =
               [fn = o.onAction] {
                 // The callback was copied into the closure because o is gone by the time of a
                 // tap; an empty one makes the tap do nothing.
                 if (fn) fn();
               },
           .behavior = ui::HitBehavior::opaque},
          ui::Box({.padding = {12, 8, 12, 8}, .decoration = {.color = ui::Color(0x26FFFFFF), .radius = 999}},
                  ui::Text(o.actionLabel,
                           {.style = AppTypography::body(13, {.color = ui::Color::white, .weight = 600})}))));
  return ui::AnimatedContainer(
      {.padding = {16, 4, 4, 4},
       .decoration = {.color = kPanel, .radius = 999, .border = ui::Border::all(ui::Color(0x26FFFFFF), 1)}},
      {.durationMs = 200},
      ui::Row({.mainAxisSize = ui::MainAxisSize::min, .spacing = 8},
              {ui::Text(o.message, {.style = AppTypography::body(13, {.color = ui::Color(0xD9FFFFFF)})}), action}));
}

}  // namespace bl
