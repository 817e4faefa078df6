// Starting a watch party for the circle from the attach menu: the title pick,
// the free host's limits and the service's refusals.
#include "core/api/premium_status.h"
#include "core/i18n/tr.h"
#include "core/widgets/app_snack_bar.h"
#include "features/circle/chat/chat_sheets.h"
#include "features/circle/chat/chat_state.h"

namespace bl {

// An explicit _canHost answer settles it either way. Without one, parties must be available and
// the viewer premium, so an unknown state hides the menu entry from free users.
bool CircleChatState::_offerParty() const {
  if (_canHost) return *_canHost;
  if (!_partyAvailable) return false;
  return PremiumStatus::instance().premium();
}

// Picks a title, creates the party and opens it. A free host limited to HLS is turned away before
// any pick. The loop goes round again only when _partyRefused returns true; closing the picker, a
// started party or another refusal ends it.
base::Task<> CircleChatState::_startParty() {
  auto alive = _alive.guard();
  const bool premiumHost = _hostPremium || PremiumStatus::instance().premium();
  if (!premiumHost && _hostRules && _hostRules->hlsOnly) {
    auto sheet = PartyDoors::showPartyNotHereSheet(context());
    co_await sheet;
    co_return;
  }
  const std::optional<std::string> hint =
      premiumHost || !_hostRules ? std::nullopt : PartyDoors::freeHostHint(*_hostRules);
  while (alive && mounted()) {
    auto picking = showPickTitleSheet(context(), tr("Watch together now"), {.hint = hint});
    const std::optional<ApiContent> title = co_await picking;
    if (!title || !alive || !mounted()) co_return;
    // Copied out of the handler because C++ does not allow co_await inside a catch block, and the
    // refusal is answered with sheets that must be awaited.
    std::optional<ApiException> refused;
    std::string code;
    try {
      auto creating = WatchPartyApi::create(title->contentId, id());
      code = co_await creating;
    } catch (const ApiException& e) {
      refused = e;
    }
    if (!alive || !mounted()) co_return;
    if (!refused) {
      auto opening = PartyDoors::openWatchParty(context(), code);
      co_await opening;
      co_return;
    }
    auto sorting = _partyRefused(*refused, premiumHost);
    if (!co_await sorting) co_return;
  }
}

// Answers a refusal and says whether to pick again. The reference stays valid because _startParty
// awaits this while holding the exception in its own frame.
base::Task<bool> CircleChatState::_partyRefused(const ApiException& e, bool premiumHost) {
  auto alive = _alive.guard();
  const std::optional<PartyStartRefusal> refusal = partyRefusalOf(e.code());
  if (refusal == PartyStartRefusal::hlsOnly) {
    auto asking = PartyDoors::showPartyPickAnotherSheet(context());
    const bool again = co_await asking;
    co_return again && alive && mounted();
  }
  // A premium host who meets the daily cap skips this sheet and gets the plain notice at the end
  // instead.
  if (refusal == PartyStartRefusal::dailyCap && !premiumHost) {
    const std::optional<std::int64_t> starts = _hostRules ? _hostRules->startsPerDay : std::nullopt;
    auto sheet = PartyDoors::showPartyDailyCapSheet(context(), PartyDoors::partyDailyCapTitle(e.message(), starts));
    co_await sheet;
  } else if (refusal == PartyStartRefusal::needsPremium) {
    auto sheet = PartyDoors::showPartyDailyCapSheet(context(), e.message());
    co_await sheet;
  } else {
    showAppSnackBar(context(), e.message(), {.kind = AppSnackKind::error});
  }
  co_return false;
}

}  // namespace bl
