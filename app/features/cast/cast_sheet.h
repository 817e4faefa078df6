#pragma once
// The TV chooser ("Your TVs"): the account's TVs with what each is doing, and
// for each what fits it: play the caller's title there, drive it as a remote,
// or give back a borrowed TV. It only chooses; the caller connects or sends.
//
//   std::optional<TvChoice> choice = co_await showCastSheet(cx);

#include <optional>

#include "base/async/task.h"
#include "features/cast/data/cast_models.h"
#include "ui/view.h"

namespace bl {

struct TvChoice {
  CastDevice device;
  bool remote = false;  // drive it as a remote rather than play the caller's title
};

// add: offer adding a TV by its code (the stream player leaves it out).
base::Task<std::optional<TvChoice>> showCastSheet(ui::Context& cx, bool add = true);

// The sheet's content (what showCastSheet presents).
class CastSheet : public ui::StatefulView {
 public:
  explicit CastSheet(bool add) : add(add) {}
  const bool add;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
