#pragma once
// The retry button of error states: a pill 42 high in the card colour whose
// border turns to the 2-wide ring while it has keyboard focus. Enter or Space
// retries when it has focus; with autofocus it takes the focus when shown, so
// Enter retries at once. While an asynchronous retry runs it shows a spinner
// and ignores presses. `primary` fills it with the brand colour.
//
//   bl::RetryButton({.retry = [&] { return reload(); }, .label = tr("Retry"), .autofocus = true})

#include <functional>
#include <string>

#include "base/async/task.h"
#include "ui/view.h"

namespace bl {

struct RetryButtonOptions {
  // The action; the button is busy until the task ends.
  std::function<base::Task<void>()> retry;
  // Or a plain callback.
  std::function<void()> onPressed;
  std::string label;
  bool autofocus = false;
  bool primary = false;
};

class RetryButtonView : public ui::StatefulView {
 public:
  explicit RetryButtonView(RetryButtonOptions o) : options(std::move(o)) {}
  const RetryButtonOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

ui::Ref RetryButton(RetryButtonOptions o);

}  // namespace bl
