#pragma once
// The views of a rail's full listing: the poster grid (cards ask for the
// rail card's picture, whatever their width), the list rows, their skeletons,
// the notes and the grid-or-list toggle.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/api/api_content.h"
#include "ui/view.h"

namespace bl {

inline constexpr double kRailCardWidth = 153.6;

struct ExpandGridGeometry {
  int columns = 2;
  double cellWidth = 0;
  double rowHeight = 0;
};
// For a screen width: 16 on each side, 12 between columns, cells about 182.
ExpandGridGeometry expandGridGeometry(double screenWidth, bool withNotes);

struct ExpandGridOptions {
  std::shared_ptr<const std::vector<ApiContent>> titles;
  bool withNotes = false;
  bool withType = false;
  bool dimWatched = false;
  std::function<bool(const ApiContent&)> isWatched;
  std::set<std::int64_t> seededIds;
  // Cards at the rail card's width (the flight is on); snap: no glide back.
  bool widthLocked = false;
  bool snap = false;
  std::optional<std::string> heroScope;
  ui::Ref header;
};
ui::Ref ExpandGrid(ExpandGridOptions o);

struct ExpandListOptions {
  std::shared_ptr<const std::vector<ApiContent>> titles;
  bool withNotes = false;
  bool dimWatched = false;
  std::function<bool(const ApiContent&)> isWatched;
  ui::Ref header;
};
ui::Ref ExpandListRows(ExpandListOptions o);

ui::Ref ExpandGridSkeleton();
ui::Ref ExpandListSkeleton();
ui::Ref ExpandNote(std::string heading, std::string body);
// on: list view.
ui::Ref ExpandViewToggle(bool listView, std::function<void(bool)> onChanged);

}  // namespace bl
