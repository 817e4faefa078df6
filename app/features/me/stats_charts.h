#pragma once
// The stats cards' parts: the card frame, the column chart, the bar list with
// optional gradients, the people grid, the show-more pill and the group label.
// Stateless; every number is handed in.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/widgets/app_icons.h"
#include "ui/view.h"

namespace bl {

struct AppColors;

// The stats palette, by position (i % 5 for lists).
inline constexpr ui::Color kStatsPalette[] = {ui::Color(0xFFE8A13A), ui::Color(0xFFD2714E), ui::Color(0xFF9BAA82),
                                              ui::Color(0xFFB49CC9), ui::Color(0xFFE4CFA6)};

struct StatsCardOptions {
  std::string title, subtitle;
  IconData icon;
  ui::Color accent;
  ui::Ref headline;
  ui::Ref body;
};
ui::Ref StatsCard(StatsCardOptions o);
// A card's icon and a group heading's icon drawn once ahead, so the card that first shows them
// finds them parsed and rastered.
void warmUpStatsCardIcon(const IconData& icon, ui::Color accent, double pixelRatio);
void warmUpStatGroupIcon(const IconData& icon, const AppColors& c, double pixelRatio);

struct StatColumn {
  std::string label;
  std::int64_t value = 0;
  bool highlight = false;
};
// The share of the bar area a column's bar fills: 0 for 0, else value / scale × 0.85, at least 0.06.
double statColumnFraction(std::int64_t value, std::int64_t scale);
ui::Ref StatColumns(std::vector<StatColumn> columns, ui::Color color, double height, bool initialsOnly = false);

struct StatBar {
  std::string label;
  double fraction = 0;
  std::string valueText;
  std::optional<ui::Color> color;
};
// The share of the track a bar fills: 0 for 0 or less, else clamped to 0..1 and at least 0.06.
double statBarFill(double fraction);
ui::Ref StatBarList(std::vector<StatBar> bars, ui::Color color, std::vector<ui::Color> gradient = {});

struct StatPersonCell {
  std::int64_t count = 0;
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> photo;
};
// "1 film", "N films".
std::string filmsText(std::int64_t count);
ui::Ref StatPersonGrid(std::vector<StatPersonCell> people,
                       std::function<void(std::int64_t id, std::string name, std::optional<std::string> photo)> onOpen);

ui::Ref ShowMoreButton(std::string label, std::function<void()> onTap, std::string key = {});
ui::Ref StatGroupLabel(std::string label, const IconData& icon);

}  // namespace bl
