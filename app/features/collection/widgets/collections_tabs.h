#pragma once
// The header of the lists and franchises pages: the two mode tabs, a search
// toggle with a debounced field, the page's own controls and a caption; the
// option pill those pages use for their orders and types; and the dashed box
// of an empty or failed body.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/observe/subscription.h"
#include "core/widgets/liquid_menu.h"
#include "ui/canvas.h"
#include "ui/editing/text_editing.h"
#include "ui/key.h"
#include "ui/view.h"

namespace bl {

enum class CollectionsMode { lists, franchises };

struct CollectionsTabsOptions {
  CollectionsMode mode = CollectionsMode::lists;
  std::function<void(CollectionsMode)> onMode;
  // Always the trimmed text, 300 ms after the last change.
  std::function<void(const std::string&)> onQuery;
  std::string caption;
  ui::Ref controls;
};

class CollectionsTabs : public ui::StatefulView {
 public:
  static constexpr std::int64_t kDebounceMs = 300;
  explicit CollectionsTabs(CollectionsTabsOptions o, ui::Key key = ui::Key("collections-tabs"))
      : StatefulView(std::move(key)), o(std::move(o)) {}
  const CollectionsTabsOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class CollectionsTabsState : public ui::State<CollectionsTabs> {
 public:
  void initState() override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;
  ui::TextEditingController& controller() { return *_controller; }
  bool searchOpen() const { return _searchOpen; }

 private:
  void onTyped();
  void clear();
  ui::Ref modeTabs(ui::Context& cx);
  ui::Ref searchToggle(ui::Context& cx);
  ui::Ref searchField(ui::Context& cx);

  std::unique_ptr<ui::TextEditingController> _controller;
  base::Timer _debounce;
  bool _searchOpen = false;
  base::Subscription _text, _selection, _composing;
};

struct LiquidSelectPillOptions {
  std::vector<MenuItem> options;  // (value, label), not empty
  std::string selected;
  std::function<void(const std::string&)> onChanged;
  double spacing = 12;
  // What a screen reader hears before the chosen label.
  std::string semanticLabel;
};

class LiquidSelectPill : public ui::StatefulView {
 public:
  explicit LiquidSelectPill(LiquidSelectPillOptions o, ui::Key key = {})
      : StatefulView(std::move(key)), o(std::move(o)) {}
  const LiquidSelectPillOptions o;
  // The first option with the selected value, else the first option's.
  std::string label() const;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class LiquidSelectPillState : public ui::State<LiquidSelectPill> {
 public:
  ui::Ref build(ui::Context& cx) override;
  base::Task<> openMenu();
  bool menuOpen() const { return _open; }

 private:
  ui::GlobalKey _anchor;
  bool _open = false;
  base::AliveFlag _alive;
};

// A border of dashes 5 long with gaps of 4, and no solid line under them.
class DashedBorder : public ui::Painter {
 public:
  DashedBorder(ui::Color color, double radius) : color(color), radius(radius) {}
  static constexpr double kDash = 5, kGap = 4, kWidth = 1;
  const ui::Color color;
  const double radius;
  void paint(ui::Canvas& canvas, ui::Size size) const override;
  bool shouldRepaint(const ui::Painter& old) const override;
};

// The child inside a full-width, softly tinted box edged by a DashedBorder.
ui::Ref CollectionsEmptyState(ui::Ref child);

}  // namespace bl
