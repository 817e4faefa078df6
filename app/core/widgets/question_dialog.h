#pragma once
// A yes-or-no question in a card on the root navigator: a title, a line of
// text and two pill answers, the "yes" one filled.
//   bool go = co_await askQuestion(cx, {.title = ..., .yes = {"Download anyway", "go"}, ...});

#include <string>

#include "base/async/task.h"
#include "ui/view.h"

namespace bl {

struct QuestionAnswer {
  std::string label;
  // The answer button's key, for tests and focus.
  std::string key;
};

struct Question {
  std::string title;
  std::string text;
  QuestionAnswer yes;
  QuestionAnswer no;
  // The filled "yes" answer stands first (left); else the "no" answer does.
  bool yesFirst = false;
};

// True for "yes"; "no" and a dismissal answer false.
base::Task<bool> askQuestion(ui::Context& cx, Question question);

}  // namespace bl
