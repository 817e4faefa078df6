#pragma once
// The carousel at the top of the home: one slide per hero title (picture,
// chip, title, facts, synopsis, play and download), dots, and on the desktop
// arrows. It turns every few seconds until the viewer first touches it, and
// holds still while the pointer is over it or the home is hidden.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "base/async/task.h"
#include "core/api/api_content.h"
#include "ui/focus/focus.h"
#include "ui/scroll/scroll_controller.h"
#include "ui/view.h"

namespace bl {

// The play button of one hero title.
struct HeroAction {
  std::string label;
  std::function<base::Task<>()> run;
};

struct HomeHeroMetrics {
  static double heightFor(bool desktop, double width, double screenHeight);
};

// The desktop's previous and next buttons.
inline constexpr double kHeroArrowDiameter = 44;
// Their distance from the hero's sides.
inline constexpr double kHeroArrowSide = 16;

// "Anime", "Korean drama", "Asian drama", "Film" or "Series".
std::string heroKindOf(const ApiContent& title);
// Year, kind, parental rating, star rating and two genres.
std::vector<std::string> heroFacts(const ApiContent& title);

struct HomeHeroOptions {
  std::vector<ApiContent> titles;
  std::vector<std::string> chips;
  std::function<std::optional<HeroAction>(ui::Context&, const ApiContent&)> action;
  std::function<void(ui::Context&, const ApiContent&)> download;
  std::int64_t rotateSeconds = 0;
  std::function<void(ui::Context&, const ApiContent&)> open;
};

class HomeHero : public ui::StatefulView {
 public:
  HomeHero(HomeHeroOptions o, ui::Key key) : StatefulView(std::move(key)), o(std::move(o)) {}
  const HomeHeroOptions o;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class HomeHeroState : public ui::State<HomeHero> {
 public:
  static constexpr int kTurns = 5000;
  void initState() override;
  void didChangeDependencies() override;
  void didUpdateView(const HomeHero& old) override;
  void dispose() override;
  ui::Ref build(ui::Context& cx) override;

  int count() const { return static_cast<int>(view().o.titles.size()); }
  int start() const { return count() >= 2 ? count() * kTurns : 0; }
  int current() const { return count() ? ((_page % count()) + count()) % count() : 0; }
  int page() const { return _page; }
  bool touched() const { return _touched; }
  bool rotating() const { return _timer.active(); }
  // The timer's ticks do nothing while hovered or hidden.
  bool paused() const { return _hovered || _hidden || _minimised; }
  void step(int delta, bool byViewer = true);
  void touch();

 private:
  void arm();
  void renew();
  ui::KeyResult onKey(const ui::KeyEvent& e);

  std::unique_ptr<ui::ScrollController> _pages;
  // Controllers of pagers for older titles, until those pagers have unmounted.
  std::vector<std::unique_ptr<ui::ScrollController>> _retired;
  int _pagesGeneration = 0;
  int _page = 0;
  bool _touched = false;
  bool _hovered = false, _hidden = false, _minimised = false;
  base::Timer _timer;
  std::unique_ptr<ui::FocusNode> _focus;
  std::optional<double> _width;
  base::AliveFlag _alive;
};

bool sameIds(const std::vector<ApiContent>& a, const std::vector<ApiContent>& b);

}  // namespace bl
