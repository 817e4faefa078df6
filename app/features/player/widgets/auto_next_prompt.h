#pragma once
// The next-episode card: counts down from `seconds` and then plays the next
// episode, unless the viewer takes the second action first. Where autoplay is
// not allowed now it waits for a choice instead.
//
//   AutoNextPrompt({.onPlay = playNext, .onCancel = hide, .cancelLabel = "Watch credits"})

#include <functional>
#include <string>

#include "base/async/task.h"
#include "ui/view.h"

namespace bl {

struct AutoNextPromptOptions {
  std::function<void()> onPlay;
  std::function<void()> onCancel;
  int seconds = 3;
  std::string cancelLabel = "Cancel";
};

class AutoNextPromptView : public ui::StatefulView {
 public:
  explicit AutoNextPromptView(AutoNextPromptOptions o) : options(std::move(o)) {}
  const AutoNextPromptOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;

  // Whether autoplay may run now; tests replace it.
  static std::function<base::Task<bool>()>& allowed();
};

ui::Ref AutoNextPrompt(AutoNextPromptOptions o);

}  // namespace bl
