#pragma once
// The skip pieces over the picture: the pill that skips the intro or moves to
// the next episode, and the notice after an automatic skip with its undo.
//
//   SkipIntroButton({.label = tr("Skip Intro"), .onPressed = skip})
//   SkipNotice({.message = tr("Intro skipped"), .actionLabel = tr("Undo"), .onAction = undo})

#include <functional>
#include <string>

#include "ui/view.h"

namespace bl {

struct SkipIntroButtonOptions {
  std::string label;
  std::function<void()> onPressed;
};

class SkipIntroButtonView : public ui::StatefulView {
 public:
  explicit SkipIntroButtonView(SkipIntroButtonOptions o) : options(std::move(o)) {}
  const SkipIntroButtonOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};
// Takes the keyboard focus when first shown; hovered or focused it turns white.
ui::Ref SkipIntroButton(SkipIntroButtonOptions o);

struct SkipNoticeOptions {
  std::string message;
  std::string actionLabel;
  std::function<void()> onAction;
};
ui::Ref SkipNotice(SkipNoticeOptions o);

}  // namespace bl
