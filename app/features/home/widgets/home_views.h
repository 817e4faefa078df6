#pragma once
// The home's views in plain looks: a text button, the title card of the rails,
// a titled rail of cards, the hero carousel and the closing card.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/clock.h"
#include "base/async/task.h"
#include "core/api/api_content.h"
#include "features/home/widgets/home_hero.h"
#include "ui/scroll/scroll_controller.h"
#include "ui/view.h"

namespace bl {

inline constexpr double kHomeCardWidth = 153.6;
inline constexpr double kHomeCardExtent = 163.6;

ui::Ref HomeButton(std::string label, std::function<void()> onTap, std::string key = {}, bool busy = false);

// A ContentCard of the title; a tap opens its page.
ui::Ref homeCard(ui::Context& cx, const ApiContent& title, bool withNote = false, bool withType = false,
                 double width = kHomeCardWidth);
// Opens a title's page in the shell.
void openContentDetail(ui::Context& cx, std::int64_t contentId);

struct RailOptions {
  std::string title;
  std::string tagline;
  std::vector<ApiContent> titles;
  std::string railKey;
  bool withNote = false;
  bool withType = false;
  // The heading's see-all: opens the rail's full listing (given the rail key).
  std::function<void(ui::Context&, const std::string& railKey)> onMore;
  ui::Ref trailing;
  std::optional<double> trailingWidth;
};
ui::Ref PosterRail(RailOptions o);
// A rail's card, under the rail's hero tag, so it flies into the full listing.
ui::Ref homeFlyingCard(ui::Context& cx, const ApiContent& title, const std::string& railKey, bool withNote = false,
                       bool withType = false);

// A one-line note in place of a rail.
ui::Ref RailNote(std::string text);
// A hero placeholder and two poster-rail placeholders of 6 cards.
ui::Ref HomeSkeleton();

}  // namespace bl
