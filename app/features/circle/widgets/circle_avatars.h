#pragma once
// The pictures of people and circles, and the pill of social rows:
//
//   CircleFace(44, person.image, person.initial())      a photo, else the initial
//   CircleCrest({.size = 44, .name = c.name, .image = c.image, .films = c.films, ...})
//   ActionPill({.label = tr("Follow"), .primary = true, .onTap = follow})

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/widgets/app_icon.h"
#include "features/circle/data/circle_models.h"
#include "ui/view.h"

namespace bl {

// Only an http or https address (trimmed) is a photo.
std::optional<std::string> photoOf(const std::optional<std::string>& address);

ui::Ref CircleFace(double size, const std::optional<std::string>& image, const std::string& initial);

struct CircleCrestOptions {
  double size = 44;
  std::string name;
  std::optional<std::string> image;
  std::vector<CircleFilm> films;
  std::int64_t filmCount = 0;
  bool live = false;
};

class CircleCrest {
 public:
  // One or two letters of the name's first words; "?" without any.
  static std::string monogram(const std::string& name);
  // The name's colour in degrees, 0 to 359.
  static int hue(const std::string& name);
};

ui::Ref CircleCrestView(CircleCrestOptions o);
// The monogram on the name's own colour.
ui::Ref CircleBadge(double size, const std::string& name);
// Up to three posters fanned out, front first, with a live ring or a count.
ui::Ref FilmStack(CircleCrestOptions o);

struct ActionPillOptions {
  std::string label;
  std::optional<IconData> icon;
  bool primary = false;
  bool busy = false;
  std::function<void()> onTap;
  std::string key;
};
ui::Ref ActionPill(ActionPillOptions o);

}  // namespace bl
