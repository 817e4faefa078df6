#pragma once
// The sheet at the end of a free first episode: the next episode's still,
// the offer, and an unlock button whose 10 s countdown ends in the unlock
// choice. It closes its route with true (Unlock, or the countdown ran out)
// or false ("Not now").
//
//   FreeEpisodeEndSheetView({.episode = 2, .price = "$4.99", .still = url})

#include <cstdint>
#include <optional>
#include <string>

#include "ui/view.h"

namespace bl {

struct FreeEpisodeEndSheetOptions {
  std::int64_t episode = 0;  // the number of the episode after the free one
  std::optional<std::string> price;
  std::optional<std::string> still;
  // The dialog form; the bottom sheet's lower corners are square.
  bool dialog = true;
};

class FreeEpisodeEndSheet : public ui::StatefulView {
 public:
  static constexpr std::int64_t kCountdownMs = 10'000;
  explicit FreeEpisodeEndSheet(FreeEpisodeEndSheetOptions o) : options(std::move(o)) {}
  const FreeEpisodeEndSheetOptions options;
  std::unique_ptr<ui::StateBase> createState() const override;
};

ui::Ref FreeEpisodeEndSheetView(FreeEpisodeEndSheetOptions o);

}  // namespace bl
