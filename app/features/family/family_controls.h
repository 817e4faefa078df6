#pragma once
// The family screens' cards, buttons, field and notes, drawn in the settings
// pages' manner: a card with an icon, a title and a subtitle over its rows,
// buttons of three kinds (filled, plain, danger) that can stretch and spin.

#include <functional>
#include <optional>
#include <string>

#include "core/widgets/app_icon.h"
#include "ui/editing/text_editing.h"
#include "ui/view.h"

namespace bl::family {

namespace icons {
extern const IconData people, share, copy, warning;
}

struct CardOptions {
  std::string title;
  std::optional<std::string> subtitle;
  const IconData* icon = nullptr;
  // The icon in the accent colour (else muted).
  bool accent = true;
  ui::Ref trailing;
  ui::Refs children;
};
ui::Ref FamilyCard(CardOptions o);

enum class ButtonKind { filled, plain, danger };
struct ButtonOptions {
  std::string label;
  std::function<void()> onTap;  // none: disabled
  ButtonKind kind = ButtonKind::plain;
  bool fullWidth = false, busy = false;
  const IconData* icon = nullptr;
  std::string key;
};
ui::Ref FamilyButton(ButtonOptions o);

// A small pill (the invite rows' Copy, Share, Cancel).
ui::Ref Chip(ButtonOptions o);

struct FieldOptions {
  ui::TextEditingController* controller = nullptr;
  std::string hint;
  std::function<void()> onSubmit;
  std::string key;
};
ui::Ref FamilyField(FieldOptions o);

ui::Ref Note(std::string text, bool muted = true);
ui::Ref ErrorLine(std::string text, bool centred = false);
// A bordered box with an information icon.
ui::Ref ProblemBox(std::string text);
ui::Ref Spinner();

// A page: a bar with a back button and a title over a centred column at most maxWidth wide.
ui::Ref FamilyPage(std::string title, double maxWidth, ui::Ref body);

}  // namespace bl::family
