/*
 * Asks a yes-or-no question as a coroutine that stays suspended until its dialog route is popped.
 * The two buttons pop the route with true or false, and that value travels back through the
 * navigator as a std::any, which askQuestion turns into its bool result.
 */
#include "core/widgets/question_dialog.h"

#include <any>
#include <utility>
#include <vector>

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

ui::Ref answerButton(ui::Context& cx, const QuestionAnswer& answer, bool yes) {
  const AppColors& c = AppColors::of(cx);
  // What is popped must be a plain bool, because askQuestion looks for exactly that type in the
  // route's result.
  return Tactile(
      {.onTap = [&cx, yes] { ui::Navigator::of(cx).pop(yes); }, .scale = 0.955},
      ui::Box({.height = 44,
               .padding = {20, 0, 20, 0},
               .decoration = {.color = yes ? c.ring : ui::Color::transparent,
                              .radius = 22,
                              .border = yes ? ui::Border{} : ui::Border::all(c.line, 1)},
               .alignment = ui::Alignment::center},
              ui::Text(answer.label, {.style = AppTypography::head(14, {.color = yes ? c.background : c.text})})),
      ui::Key(answer.key));
}

ui::Ref questionCard(ui::Context& cx, const Question& q) {
  const AppColors& c = AppColors::of(cx);
  // The filled look follows the yes flag and not the position, so yesFirst below changes nothing
  // but the order in the row.
  ui::Ref yes = answerButton(cx, q.yes, true);
  ui::Ref no = answerButton(cx, q.no, false);
  return ui::Center(ui::Box(
      {.width = 420,
       .padding = ui::Insets::all(24),
       .decoration = {.color = c.sheet, .radius = 20, .border = ui::Border::all(c.line, 1)}},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min, .spacing = 12},
                 {ui::Text(q.title, {.style = AppTypography::head(18, {.color = c.text})}),
                  ui::Text(q.text, {.style = AppTypography::body(14, {.color = c.mutedText})}), ui::Gap(8),
                  ui::Row({.mainAxis = ui::MainAxisAlignment::end, .spacing = 10},
                          q.yesFirst ? std::vector<ui::Ref>{yes, no} : std::vector<ui::Ref>{no, yes})})));
}

}  // namespace

// The question is taken by value and copied into the builder, so the card can be built again
// without relying on the caller's strings.
base::Task<bool> askQuestion(ui::Context& cx, Question question) {
  // A reader announces the dialog with its title.
  ui::ModalRouteOptions o{.settings = {.title = question.title},
                          .builder = [question](ui::Context& cx) { return questionCard(cx, question); }};
  auto route = ui::dialogRoute(std::move(o));
  auto shown = ui::Navigator::rootOf(cx).push(std::move(route));
  const std::any picked = co_await shown;
  // The pointer form of any_cast yields null for an empty or differently typed result instead of
  // throwing, so a route closed without an answer counts as "no".
  const bool* yes = std::any_cast<bool>(&picked);
  co_return yes&&* yes;
}

}  // namespace bl
