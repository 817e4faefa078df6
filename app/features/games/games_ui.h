#pragma once
// The controls every game screen is built from: the page frame, the pill
// buttons, the streak badge, the headings, the problem card and the links.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/widgets/app_icon.h"
#include "features/games/data/guessing_game.h"
#include "ui/geometry.h"
#include "ui/scroll/scroll_controller.h"
#include "ui/view.h"

namespace bl {

enum class GameButtonLook { accent, bright, plain };

struct GamesPageOptions {
  std::string title;
  std::optional<std::string> subtitle;
  ui::Ref trailing;
  double maxWidth = 896;
  ui::Refs children;
  ui::ScrollController* scroll = nullptr;
};
ui::Ref GamesPage(GamesPageOptions o);

// A child of GamesPage laid edge to edge, without the side padding.
class GamesBleedView : public ui::StatelessView {
 public:
  explicit GamesBleedView(ui::Ref child) : child(std::move(child)) {}
  const ui::Ref child;
  ui::Ref build(ui::Context&) const override { return child; }
};
ui::Ref GamesBleed(ui::Ref child);

struct GameButtonOptions {
  std::string label;
  std::optional<IconData> leading, trailing;
  // None: shown disabled.
  std::function<void()> onTap;
  GameButtonLook look = GameButtonLook::accent;
  // What a screen reader hears when it differs from the label.
  std::string semanticLabel;
  ui::Key key;
};
ui::Ref GameButton(GameButtonOptions o);

// A GameButton with the share icon; the action gets the button's rectangle on screen.
ui::Ref GameShareButton(std::string label, std::function<void(ui::Rect)> onShare,
                        GameButtonLook look = GameButtonLook::plain);

ui::Ref GameStreak(std::int64_t streak, std::optional<std::string> spokenLabel = std::nullopt);
ui::Ref GamesHeading(std::string text, std::optional<IconData> icon = std::nullopt);
ui::Ref GamesProblem(std::string text, std::function<void()> onRetry);
ui::Ref GamesTextLink(std::string label, std::function<void()> onTap, std::optional<IconData> icon = std::nullopt);

// The rules under a "How to play" row that opens and closes them.
ui::Ref GamesHowToPlay(std::vector<std::string> paragraphs);
// Text before and after a "Sign in" link.
ui::Ref GamesSignInLine(std::string lead, std::string tail, std::function<void()> onSignIn);

struct GamesNextDailyOptions {
  std::int64_t atMs = 0;
  std::string lead;
  std::string ready;
  std::function<void()> onPlay;
};
// The countdown to the next daily puzzle, ticking each second; once the moment
// has passed, the ready text and a "Play it" link.
ui::Ref GamesNextDaily(GamesNextDailyOptions o);

// The answer of a finished puzzle: poster, the line above, the title, its year
// and kind, and a "Watch" button that opens it.
ui::Ref GameAnswer(GuessTitle answer, std::string line, bool solved);

// A rounded label chip, highlighted in the accent colour or plain.
ui::Ref GameChip(std::string label, bool highlighted = false);

}  // namespace bl
