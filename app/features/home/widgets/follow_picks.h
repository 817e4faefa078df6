#pragma once
// The follow-picks offer: once per account and run, when the service asks,
// never over a starting player, never again once answered. A failed answer
// keeps the offer open for the next run and tells the viewer.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/observe/slot.h"
#include "features/home/data/follow_picks_api.h"
#include "ui/view.h"

namespace bl {

// What the sheet closes with: the followed ids, or none when the answer failed.
using FollowOutcome = std::optional<std::vector<std::int64_t>>;

class FollowPicks {
 public:
  // wanted: whether the home still wants the sheet (shown and in front).
  static base::Task<> maybeAsk(ui::Context& cx, std::function<bool()> wanted);
  // Reloads the viewer's marks after new follows (filled by the marks' owner).
  static inline base::Slot<void()> reloadMarks{"FollowPicks.reloadMarks"};
  static void resetForTest();
};

class FollowPicksSheet : public ui::StatefulView {
 public:
  explicit FollowPicksSheet(std::vector<FollowChoice> choices)
      : StatefulView(ui::Key("follow-picks-sheet")), choices(std::move(choices)) {}
  const std::vector<FollowChoice> choices;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class FollowPicksSheetState : public ui::State<FollowPicksSheet> {
 public:
  void initState() override;
  ui::Ref build(ui::Context& cx) override;
  void toggle(std::int64_t id);
  // Sends the choice (empty for Skip) once and closes with the outcome.
  void finish(bool skip);

 private:
  std::set<std::int64_t> _chosen;
  bool _finishing = false;
  base::AliveFlag _alive;
};

}  // namespace bl
