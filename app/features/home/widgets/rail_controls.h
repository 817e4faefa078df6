#pragma once
// The small controls that head the home's rails and filter them: a rail's
// title row with an optional trailing control, a pill of text tabs, a pill
// that opens a menu of choices, and the home's content-type filter bar.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/liquid_menu.h"
#include "ui/key.h"
#include "ui/text.h"
#include "ui/view.h"

namespace bl {

enum class ContentTypeFilter { all, movie, tvShow, anime, asian };
inline constexpr ContentTypeFilter kContentTypeFilters[] = {ContentTypeFilter::all, ContentTypeFilter::movie,
                                                            ContentTypeFilter::tvShow, ContentTypeFilter::anime,
                                                            ContentTypeFilter::asian};
const char* sliceKeyOf(ContentTypeFilter f);
const char* labelOf(ContentTypeFilter f);
const IconData& iconOf(ContentTypeFilter f);

struct RailHeadingOptions {
  std::string title;
  std::optional<std::string> tagline;
  std::function<void()> onTap;
  ui::Ref trailing;
  std::optional<double> trailingWidth;
  std::optional<IconData> icon;
  bool chevron = false;
  // The icon's look: 18 in the text colour unless given.
  double iconSize = 18;
  std::optional<ui::Color> iconColor;
};

class RailHeading : public ui::StatelessView {
 public:
  static constexpr double kDefaultTrailingWidth = 262;
  explicit RailHeading(RailHeadingOptions o, ui::Key key = {}) : StatelessView(std::move(key)), o(std::move(o)) {}
  const RailHeadingOptions o;
  static ui::TextStyle titleStyle(ui::Color color);
  // The title on one line, plus 28 with an icon and 20 with the chevron.
  double titleWidth() const;
  // Whether the trailing control goes on a line of its own in width M.
  bool stacked(double width) const;
  ui::Ref build(ui::Context& cx) const override;
};

struct SegmentedTabsOptions {
  std::vector<std::string> labels;
  int selected = 0;
  std::function<void(int)> onSelect;
  double tabInset = 12;
  double tabHeight = 28;
  double outerInset = 3;
  double letterSpacing = 0;
};

class SegmentedTabs : public ui::StatelessView {
 public:
  explicit SegmentedTabs(SegmentedTabsOptions o, ui::Key key = {}) : StatelessView(std::move(key)), o(std::move(o)) {}
  const SegmentedTabsOptions o;
  static ui::TextStyle labelStyle(double letterSpacing);
  static double stripWidthFor(const std::vector<std::string>& labels, double tabInset, double outerInset,
                              double letterSpacing = 0);
  ui::Ref build(ui::Context& cx) const override;
};

class RailDropdown : public ui::StatefulView {
 public:
  RailDropdown(std::vector<MenuItem> items, std::string value, std::function<void(const std::string&)> onChange,
               ui::Key key = ui::Key("rail-dropdown"))
      : StatefulView(std::move(key)), items(std::move(items)), value(std::move(value)), onChange(std::move(onChange)) {}
  const std::vector<MenuItem> items;
  const std::string value;
  const std::function<void(const std::string&)> onChange;
  // The label of the first item with the value, else the first item's.
  std::string label() const;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class RailDropdownState : public ui::State<RailDropdown> {
 public:
  ui::Ref build(ui::Context& cx) override;
  bool open() const { return _open; }
  base::Task<> openMenu();

 private:
  ui::GlobalKey _anchor;
  bool _open = false;
  base::AliveFlag _alive;
};

struct TypeFilterBarOptions {
  ContentTypeFilter selected = ContentTypeFilter::all;
  std::function<void(ContentTypeFilter)> onChange;
  bool centred = false;
};
ui::Ref TypeFilterBar(TypeFilterBarOptions o);

}  // namespace bl
