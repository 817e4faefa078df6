#pragma once
// The games lobby: today's two guessing puzzles, today's detective case,
// Higher or Lower with the best streak and the taste ranking, each opening
// its game as a page; the lobby loads again whenever that page closes.

#include <functional>

#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/observe/slot.h"
#include "core/api/api_content.h"
#include "ui/view.h"

namespace bl {

ui::Ref GamesScreen();

// The game screens the lobby opens that live outside this folder's build so far.
class GamesDoors {
 public:
  static base::Slot<ui::Ref(bool scene)> guessScreen;
  static base::Slot<ui::Ref()> detectiveScreen;
  static base::Slot<ui::Ref()> rankScreen;
  // The title search sheet with that title and empty hint; answers the chosen title.
  static base::Slot<base::Task<std::optional<ApiContent>>(ui::Context& cx, std::string title, std::string emptyHint)>
      pickTitle;
};

}  // namespace bl
