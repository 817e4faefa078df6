#pragma once
// Tonight's pick: fetched for the signed-in account (or for nobody) and
// fetched again when the account changes, so one viewer's pick never shows to
// another; a reply for an earlier account is dropped.

#include <memory>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/observe/subscription.h"
#include "features/home/data/tonight_api.h"
#include "ui/view.h"

namespace bl {

class TonightsPick : public ui::StatefulView {
 public:
  explicit TonightsPick(std::string title) : StatefulView(ui::Key("row-tonight")), title(std::move(title)) {}
  const std::string title;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class TonightsPickState : public ui::State<TonightsPick> {
 public:
  void initState() override;
  ui::Ref build(ui::Context& cx) override;
  const std::optional<TonightPick>& pick() const { return _pick; }

 private:
  void accountStep();
  std::optional<TonightPick> _pick;
  // The account the pick belongs to: none before the first fetch, "" for nobody.
  std::optional<std::string> _owner;
  base::Subscriptions _subs;
  base::AliveFlag _alive;
};

}  // namespace bl
