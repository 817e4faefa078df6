/*
 * Puts a StartOverQuestion to the viewer as a two-button dialog and returns the answer. A view
 * without a context counts as false, so the launch resumes the saved place.
 */
#include "features/player/launch/start_over_dialog.h"

#include <utility>

#include "core/widgets/question_dialog.h"

namespace bl {

base::Task<bool> askStartOverDialog(LaunchView view, StartOverQuestion question) {
  ui::Context* cx = view.context();
  if (!cx) co_return false;
  Question q{.title = std::move(question.title),
             .text = std::move(question.text),
             .yes = {std::move(question.startOver), "start-over"},
             .no = {std::move(question.resume), "resume"},
             .yesFirst = true};
  auto asked = askQuestion(*cx, std::move(q));
  co_return co_await asked;
}

}  // namespace bl
