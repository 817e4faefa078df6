#pragma once
// A form's small capital label and its framed text field, as sheets and pages
// that ask for a few lines of text show them.
//
//   FormLabel(cx, "Name"), FormField(cx, {.controller = &name, .hint = "e.g. Cozy winter rewatches"})

#include <functional>
#include <string>

#include "ui/editing/text_field.h"
#include "ui/view.h"

namespace bl {

struct FormFieldOptions {
  ui::TextEditingController* controller = nullptr;
  std::string hint;  // translated here
  int lines = 1;     // 1: one line; more: grows to that many
  int minLines = 1;
  bool autofocus = false;
  ui::TextInputAction action = ui::TextInputAction::done;  // of a one-line field
  std::function<void()> onSubmit;
  std::string key;
};

ui::Ref FormLabel(ui::Context& cx, const std::string& text);
ui::Ref FormField(ui::Context& cx, FormFieldOptions o);

}  // namespace bl
