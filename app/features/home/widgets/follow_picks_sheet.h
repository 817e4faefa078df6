#pragma once
// The sheet that asks a signed-in viewer to follow up to three series: a grid
// of posters, picks kept in the order made, Skip or Follow. Either way it tells
// the service and closes with the ids the service now follows (none when that
// answer failed).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "features/home/data/follow_picks_api.h"
#include "ui/view.h"

namespace bl {

// What the sheet closes with: the followed ids, or none when the answer failed.
using FollowOutcome = std::optional<std::vector<std::int64_t>>;

struct FollowPicksSheetOptions {
  std::vector<FollowChoice> choices;
  // Given the picked ids, the ids that were followed.
  std::function<base::Task<std::vector<std::int64_t>>(std::vector<std::int64_t>)> done = answerFollowPicks;
  std::function<void()> shown = followPicksShown;
};

class FollowPicksSheet : public ui::StatefulView {
 public:
  static constexpr std::size_t kMaxPicks = 3;
  explicit FollowPicksSheet(FollowPicksSheetOptions o) : StatefulView(ui::Key("follow-picks-sheet")), o(std::move(o)) {}
  const FollowPicksSheetOptions o;
  // 6 columns from 720 wide, 4 from 480, else 3.
  static int columnsFor(double width);
  std::unique_ptr<ui::StateBase> createState() const override;
};

class FollowPicksSheetState : public ui::State<FollowPicksSheet> {
 public:
  void initState() override;
  ui::Ref build(ui::Context& cx) override;
  void toggle(std::int64_t id);
  // Reports the ids (empty for Skip) once and closes with the answer.
  void finish(std::vector<std::int64_t> ids);
  const std::vector<std::int64_t>& picked() const { return _picked; }
  bool busy() const { return _busy; }

 private:
  ui::Ref grid(ui::Context& cx, double width);
  ui::Ref footer(ui::Context& cx);

  std::vector<std::int64_t> _picked;
  bool _busy = false;
  base::AliveFlag _alive;
};

}  // namespace bl
