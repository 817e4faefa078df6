#pragma once
// Tonight's pick: one title the service proposes, as one large card under a
// heading with the service's reason. Its button plays the title for a member,
// plays a series' free first episode, or opens the title's page. The pick is
// fetched for the signed-in account (or for nobody) and again when the account
// changes, so one viewer's pick never shows to another; a reply for an earlier
// account is dropped.

#include <memory>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/task.h"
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

// "Open", "Play episode 1 free", "Play".
std::string tonightLabel(TonightAction action);
// "2019 · Film": the year when the release date has one, and the kind.
std::string tonightMeta(const ApiContent& title);

class TonightsPickState : public ui::State<TonightsPick> {
 public:
  void initState() override;
  ui::Ref build(ui::Context& cx) override;
  const std::optional<TonightPick>& pick() const { return _pick; }
  bool busy() const { return _busy; }
  // Runs the button's action; nothing while one runs.
  base::Task<> go();

 private:
  void accountStep();
  TonightAction action() const;
  void settle();
  std::optional<TonightPick> _pick;
  // The account the pick belongs to: none before the first fetch, "" for nobody.
  std::optional<std::string> _owner;
  bool _busy = false;
  base::Subscriptions _subs;
  base::AliveFlag _alive;
};

}  // namespace bl
