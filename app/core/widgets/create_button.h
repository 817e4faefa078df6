#pragma once
// The "create" button: on the desktop layout (and not round-only) a pill of
// the given height with a plus and the label; otherwise a round button with
// the plus alone. Icon and label in the page's background colour.
//
//   bl::CreateButton({.label = tr("New list"), .onTap = create, .size = 36, .fill = p.brand})

#include <functional>
#include <optional>
#include <string>

#include "ui/view.h"

namespace bl {

struct CreateButtonOptions {
  std::string label;
  std::function<void()> onTap;
  double size = 36;
  // The palette's brand colour when absent.
  std::optional<ui::Color> fill;
  double iconStroke = 2;
  // The press scale of the round form.
  double scale = 0.9;
  bool roundOnly = false;
};

class CreateButtonView : public ui::StatelessView {
 public:
  explicit CreateButtonView(CreateButtonOptions o) : options(std::move(o)) {}
  const CreateButtonOptions options;
  ui::Ref build(ui::Context& cx) const override;
};

ui::Ref CreateButton(CreateButtonOptions o);

}  // namespace bl
