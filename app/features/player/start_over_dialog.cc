/*
 * Asks whether to start a title over or resume it, and turns the reply into a bool. The dialog is
 * pushed on the root navigator; each button pops it with true or false, and the waiting coroutine
 * reads that value. Any other outcome counts as resume, so playback never starts over without an
 * explicit tap.
 */
#include "features/player/start_over_dialog.h"

#include <any>
#include <utility>

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/navigation/popup.h"
#include "ui/text.h"

namespace bl {

namespace {

// The popped value has to be a plain bool, since askStartOverDialog casts to exactly that type.
// Starting over is the filled button, resuming the outlined one.
ui::Ref answer(ui::Context& cx, const std::string& label, bool startOver) {
  const AppColors& c = AppColors::of(cx);
  return Tactile(
      {.onTap = [&cx, startOver] { ui::Navigator::of(cx).pop(startOver); }, .scale = 0.955},
      ui::Box({.height = 44,
               .padding = {20, 0, 20, 0},
               .decoration = {.color = startOver ? c.ring : ui::Color::transparent,
                              .radius = 22,
                              .border = startOver ? ui::Border{} : ui::Border::all(c.line, 1)},
               .alignment = ui::Alignment::center},
              ui::Text(label, {.style = AppTypography::head(14, {.color = startOver ? c.background : c.text})})),
      ui::Key(startOver ? "start-over" : "resume"));
}

ui::Ref questionCard(ui::Context& cx, const StartOverQuestion& q) {
  const AppColors& c = AppColors::of(cx);
  return ui::Center(ui::Box(
      {.width = 420,
       .padding = ui::Insets::all(24),
       .decoration = {.color = c.sheet, .radius = 20, .border = ui::Border::all(c.line, 1)}},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min, .spacing = 12},
                 {ui::Text(q.title, {.style = AppTypography::head(18, {.color = c.text})}),
                  ui::Text(q.text, {.style = AppTypography::body(14, {.color = c.mutedText})}), ui::Gap(8),
                  ui::Row({.mainAxis = ui::MainAxisAlignment::end, .spacing = 10},
                          {answer(cx, q.startOver, true), answer(cx, q.resume, false)})})));
}

}  // namespace

// Both parameters are taken by value because the coroutine outlives the call while the dialog is
// up.
base::Task<bool> askStartOverDialog(LaunchView view, StartOverQuestion question) {
  ui::Context* cx = view.context();
  if (!cx) co_return false;
  auto route = ui::dialogRoute({.builder = [question](ui::Context& cx) { return questionCard(cx, question); }});
  auto shown = ui::Navigator::rootOf(*cx).push(std::move(route));
  const std::any picked = co_await shown;
  // The pointer form of any_cast gives null, not an exception, when the route closed without a
  // bool.
  const bool* startOver = std::any_cast<bool>(&picked);
  co_return startOver&&* startOver;
}

}  // namespace bl
