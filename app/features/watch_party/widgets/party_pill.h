#pragma once
// The pill button of the party sheets and cards: 40 high, filled or plain,
// with an optional icon, a busy spinner and full width. Drawn at 55 % and
// inert without an action or while busy.
//
//   PartyPill({.label = tr("Get Premium"), .onTap = go, .kind = PartyPillKind::filled, .fullWidth = true})

#include <functional>
#include <optional>
#include <string>

#include "core/widgets/app_icon.h"
#include "ui/view.h"

namespace bl {

enum class PartyPillKind { filled, plain };

struct PartyPillOptions {
  std::string label;
  std::function<void()> onTap;
  std::optional<IconData> icon;
  PartyPillKind kind = PartyPillKind::filled;
  bool busy = false;
  bool fullWidth = false;
  // The fill and label colours of the filled kind; the palette's text and background when absent.
  std::optional<ui::Color> fill;
  std::optional<ui::Color> ink;
  double height = 40;
  double fontSize = 14;
  ui::Key key;
};

ui::Ref PartyPill(PartyPillOptions o);

}  // namespace bl
