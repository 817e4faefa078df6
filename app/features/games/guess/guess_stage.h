#pragma once
// The film game's stage: the frame on show in a 16:9 box with thumbnails of the
// frames sent and locked places for the rest, and the frame view that keeps the
// old frame beneath until the new one has faded in.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "features/games/data/guessing_game.h"
#include "ui/view.h"

namespace bl {

struct GuessStageOptions {
  std::vector<GuessFrame> frames;
  // The frame on show (0-based).
  int current = 0;
  // The tries allowed: thumbnails and locked places in all.
  std::int64_t total = 6;
  std::function<void(int)> onSelect;
};
ui::Ref GuessStage(GuessStageOptions o);

struct GuessFrameOptions {
  std::string address;
  // 1-based.
  int number = 1;
  std::int64_t total = 6;
};
ui::Ref GuessFrameView(GuessFrameOptions o);

}  // namespace bl
