/*
 * Shows the "Watch together" pill when the service offers the viewer a party, and carries a tap
 * through to the join screen or a refusal. The button's state asks a process-wide cache for the
 * signed-in viewer's answer; a coroutine fills that shared answer and notifies the buttons holding
 * it, which then rebuild. A tap works from a copy of the offer, opens the start sheet, and sorts
 * its result into a party to open, a limit sheet or a message. Sign-in changes bring the state
 * back to the cache.
 */
#include "features/watch_party/widgets/watch_together_button.h"

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/api/api_exception.h"
#include "core/api/premium_status.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/watch_party/data/party_launch.h"
#include "features/watch_party/data/watch_party_api.h"
#include "features/watch_party/sheets/party_limit_sheets.h"
#include "features/watch_party/sheets/start_party_sheet.h"
#include "features/watch_party/watch_party_screen.h"
#include "features/watch_party/widgets/party_icons.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl::party {
namespace {

constexpr ui::Color kPink(0xffEC4899);

// The one shared answer. Its age counts from the moment of asking (at, in ms), not from the reply,
// and it serves just the viewer named here.
struct CacheSlot {
  std::shared_ptr<PartyOfferCache::Pending> pending;
  std::optional<std::int64_t> at;
  std::string viewer;
};

CacheSlot& cache() {
  static CacheSlot c;
  return c;
}

// A canHost from the service overrides the rest: available and premium with canHost false gives no
// offer. Only when it is absent do available and premium decide together.
PartyOffer offerOf(const PartyAvailability& a) {
  return {.offer = a.canHost ? *a.canHost : a.available && a.premium, .premium = a.premium, .rules = a.hostRules};
}

// Holds its own share of pending, so the buttons waiting on it still hear the result after the
// cache has moved on to another ask.
base::Task<> _ask(std::shared_ptr<PartyOfferCache::Pending> pending) {
  std::optional<PartyOffer> got;
  try {
    auto asking = WatchPartyApi::available();
    const PartyAvailability a = co_await asking;
    got = offerOf(a);
  } catch (...) {
    // Forgets the failure so the next button asks again, but only if the slot still holds this
    // ask; a newer one for another viewer must stay.
    if (cache().pending == pending) cache() = {};
  }
  // Set before notify(), since listeners read the fields when called. After a failure done is true
  // and offer stays empty, which keeps the pill hidden.
  pending->done = true;
  pending->offer = got;
  pending->notify();
}

// Separates the two meanings of a 409's code in _start(): "daily_cap" is a reason for refusal,
// while a code not listed here is taken as that of a party to open.
bool startRefusalCode(const std::string& code) {
  return code == "hls_only" || code == "daily_cap" || code == "guest_daily_limit" || code == "premium_required";
}

class ButtonState : public ui::State<WatchTogetherButton> {
 public:
  void initState() override {
    _viewer = AuthService::instance().listen([this] {
      if (mounted()) setState([&] { _askForViewer(); });
    });
    _askForViewer();
  }

  ui::Ref build(ui::Context& cx) override {
    // Hidden while signed out, while the answer is on its way, after a failed ask, and when the
    // answer is no.
    if (!_pending || !_pending->offer || !_pending->offer->offer) return ui::Nothing();
    const AppColors& p = c(cx);
    ui::Ref pill = ui::Box(
        {.height = 44,
         .padding = ui::Insets::symmetric(16, 0),
         .decoration = {.color = kPink.withOpacity(0.12),
                        .radius = 999,
                        .border = ui::Border::all(kPink.withOpacity(0.55))}},
        ui::Row(
            {.mainAxisSize = ui::MainAxisSize::min},
            {AppIcon(PartyIcons::party, {.size = 18, .stroke = 1.8, .color = kPink}), ui::Gap(10),
             ui::Text(tr("Watch together"),
                      {.style = AppTypography::body(14, {.color = p.text, .weight = 700}), .maxLines = 1}),
             ui::Gap(8),
             ui::Flexible(ui::Text(tr("friends join free"), {.style = AppTypography::body(12.5, {.color = p.mutedText}),
                                                             .maxLines = 1,
                                                             .softWrap = false,
                                                             .overflow = ui::TextOverflow::fade})),
             ui::Gap(6), AppIcon(AppIcons::chevronRight, {.size = 16, .color = p.mutedText})}));
    return Tactile(
        {.onTap = [this] { base::spawn(_start()); }, .scale = 0.99, .semanticLabel = tr("Watch together with friends")},
        pill, ui::Key("watch-together"));
  }

 private:
  LaunchView _view() { return LaunchView(&context(), _alive.guard()); }

  // A page opened before the sign-in asks once somebody signs in; another viewer asks afresh.
  void _askForViewer() {
    auto user = AuthService::instance().user();
    if (!user) {
      _pending.reset();
      _heard = {};
      _askedFor.clear();
      return;
    }
    // News about the same viewer keeps the answer in hand, whatever its age; freshness is tested
    // only when the cache is asked.
    if (_pending && _askedFor == user->id) return;
    _askedFor = user->id;
    _pending = PartyOfferCache::ask(user->id);
    // Replaces the listening on the previous viewer's answer. An answer that is already complete
    // needs no notification, because build() reads it directly.
    _heard = _pending->listen([this] {
      if (mounted()) setState();
    });
  }

  base::Task<> _start() {
    if (!_pending || !_pending->offer) co_return;
    // A copy, because a change of viewer during the waits below can replace or drop _pending.
    const PartyOffer offer = *_pending->offer;
    auto alive = _alive.guard();
    // The offer may be minutes old, so Premium known from either source counts.
    const bool premium = offer.premium || PremiumStatus::instance().premium();
    if (!premium && offer.rules && offer.rules->hlsOnly) {
      co_await showPartyNotHereSheet(_view());
      co_return;
    }
    std::optional<std::string> hint;
    if (!premium && offer.rules) hint = freeHostHint(*offer.rules);
    StartPartyInput input{.contentId = view().contentId, .title = view().title, .poster = view().poster, .hint = hint};
    auto shown = showStartPartySheet(context(), std::move(input));
    const std::optional<StartAnswer> answer = co_await shown;
    // alive is tested first because mounted() may be called only while this state still exists. An
    // empty answer means there is nothing to open or report.
    if (!alive || !mounted() || !answer) co_return;
    if (answer->code) {
      co_await openWatchParty(context(), *answer->code);
      co_return;
    }
    if (!answer->error) co_return;
    const ApiException& e = *answer->error;
    if (e.status() == 409 && e.code() && !startRefusalCode(*e.code())) {
      showAppSnackBar(context(), e.message());
      co_await openWatchParty(context(), *e.code());
      co_return;
    }
    const std::optional<PartyStartRefusal> kind = startRefusalOf(e);
    if (kind == PartyStartRefusal::hlsOnly) {
      co_await showPartyPickAnotherSheet(_view());
    } else if (kind == PartyStartRefusal::dailyCap && !premium) {
      co_await showPartyDailyCapSheet(
          _view(), partyDailyCapTitle(e.message(), offer.rules ? offer.rules->startsPerDay : std::nullopt));
    } else if (kind == PartyStartRefusal::needsPremium) {
      co_await showPartyDailyCapSheet(_view(), e.message());
    } else {
      showAppSnackBar(context(), e.message(), {.kind = AppSnackKind::error});
    }
  }

  std::shared_ptr<PartyOfferCache::Pending> _pending;
  std::string _askedFor;
  base::Subscription _heard, _viewer;
  base::AliveFlag _alive;
};

}  // namespace

std::shared_ptr<PartyOfferCache::Pending> PartyOfferCache::ask(const std::string& viewerId) {
  CacheSlot& c = cache();
  const std::int64_t now = base::clock().nowMs();
  // An ask still under way is shared too, and an age of exactly 300,000 ms is still fresh.
  if (c.pending && c.at && c.viewer == viewerId && now - *c.at <= kFreshMs) return c.pending;
  c = {.pending = std::make_shared<Pending>(), .at = now, .viewer = viewerId};
  // Keeps the answer apart from the slot: c refers to the shared slot, which a failing ask
  // empties, and the caller must still get its object.
  std::shared_ptr<Pending> pending = c.pending;
  base::spawn(_ask(pending));
  return pending;
}

void PartyOfferCache::resetForTest() { cache() = {}; }

std::unique_ptr<ui::StateBase> WatchTogetherButton::createState() const { return std::make_unique<ButtonState>(); }

}  // namespace bl::party
