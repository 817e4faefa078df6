#pragma once
// The pill that marks a whole season as watched or unwatched. Without a
// callback (while the screen's change is in flight) it dims to 60 % and
// ignores taps; fill, border and opacity glide over 160 ms.
//
//   bl::SeasonWatchedButton({.watched = all, .onTap = busy ? nullptr : toggle, .height = 36})

#include <functional>
#include <optional>
#include <string>

#include "ui/text.h"
#include "ui/view.h"

namespace bl {

struct SeasonWatchedButtonOptions {
  bool watched = false;
  // None: disabled.
  std::function<void()> onTap;
  double height = 36;
  // On a picture or a dark header: white content.
  bool onPicture = false;
  // The body face at 13, weight 600, letter spacing -0.2 when absent.
  std::optional<ui::TextStyle> labelStyle;
};

class SeasonWatchedButtonView : public ui::StatelessView {
 public:
  explicit SeasonWatchedButtonView(SeasonWatchedButtonOptions o) : options(std::move(o)) {}
  const SeasonWatchedButtonOptions options;
  ui::Ref build(ui::Context& cx) const override;
  // The label, also what is announced (a toggle button with its state).
  std::string label() const;
};

ui::Ref SeasonWatchedButton(SeasonWatchedButtonOptions o);

}  // namespace bl
