#include "features/home/widgets/tonights_pick.h"

#include "features/auth/auth_service.h"
#include "features/home/widgets/home_views.h"
#include "ui/layout.h"

namespace bl {

std::unique_ptr<ui::StateBase> TonightsPick::createState() const { return std::make_unique<TonightsPickState>(); }

void TonightsPickState::initState() {
  _subs += AuthService::instance().listen([this] { accountStep(); });
  accountStep();
}

void TonightsPickState::accountStep() {
  auto user = AuthService::instance().user();
  const std::string account = user ? user->id : "";
  if (_owner == account) return;
  _owner = account;
  if (_pick) setState([&] { _pick.reset(); });
  base::spawn(base::launch([this, alive = _alive.guard(), account]() -> base::Task<> {
    auto fetching = fetchTonightPick();
    auto pick = co_await fetching;
    if (alive && _owner == account) setState([&] { _pick = std::move(pick); });
  }));
}

ui::Ref TonightsPickState::build(ui::Context&) {
  if (!_pick) return ui::Nothing();
  std::string title = view().title;
  if (!_pick->reason.empty()) title += " · " + _pick->reason;
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                    {PosterRail({.title = title, .titles = {_pick->pick}, .railKey = "tonight"}), ui::Gap(30)});
}

}  // namespace bl
