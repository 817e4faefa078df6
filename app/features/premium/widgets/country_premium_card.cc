/*
 * Shows a card with Premium's price in one country, which the user can open or hide. Mounting it
 * starts a single promo load and listens to the session and the membership; each change rebuilds,
 * and showing() decides afresh between the card and an empty box. A tap leads to the in-app
 * Premium screen or to a page of the site, depending on the promo's country. Hiding empties the
 * promo and stores the time, which the load of a later mount checks before it fetches.
 */
#include "features/premium/widgets/country_premium_card.h"

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/api/premium_status.h"
#include "core/i18n/tr.h"
#include "core/links.h"
#include "core/service_host.h"
#include "core/storage/app_storage.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/auth/auth_service.h"
#include "features/premium/data/country_promo.h"
#include "features/premium/premium_screen.h"
#include "core/widgets/view_link_messenger.h"
#include "platform/prefs/prefs.h"
#include "ui/animation/implicit.h"
#include "ui/animation/reduced_motion.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// _promo is the switch: it is empty before the load ends, when the load brings none, and after
// hide(). Since load() runs once per state, a hidden card can't return until a new state is made.
class CountryPremiumCardState : public ui::State<CountryPremiumCard> {
 public:
  void initState() override {
    _auth = AuthService::instance().listen([this] { rebuild(); });
    _status = PremiumStatus::instance().listen([this] { rebuild(); });
    base::spawn(load());
  }
  // The timer and both subscriptions call back into this object, so they are let go here. A load
  // still under way isn't cancelled; it ends at its own check after the wait.
  void dispose() override {
    _bonusTimer.cancel();
    _auth = {};
    _status = {};
  }
  ui::Ref build(ui::Context& cx) override;

 private:
  void rebuild() {
    // The empty change is enough, because showing() reads the services anew in each build.
    if (mounted()) setState([] {});
  }
  base::Task<> load() {
    auto alive = _alive.guard();
    auto prefs = AppStorage::prefs();
    // Asked before the fetch, so a hidden promo costs no request. Without prefs the check is
    // skipped and the promo loads.
    if (prefs && promoHidden(*prefs, base::clock().wallMs())) co_return;
    std::optional<CountryPromo> promo = co_await loadCountryPromo();
    // The object may be gone after the wait. The guard lives in the coroutine's frame and is
    // tested first, because mounted() would already touch the object.
    if (!alive || !mounted()) co_return;
    setState([&] { _promo = std::move(promo); });
    watchBonus();
  }
  // Sets one timer for the moment the bonus ends, so its line goes without any other event. With
  // endsAt 10,000 and the clock at 4,000 it waits 6,000 ms; at 10,000 or later the bonus is over
  // at once. The old timer is cancelled first, so a repeated call leaves only one.
  void watchBonus() {
    _bonusTimer.cancel();
    _bonusOver = false;
    if (!_promo || !_promo->bonus) return;
    const std::int64_t left = _promo->bonus->endsAt - base::clock().wallMs();
    if (left <= 0) {
      _bonusOver = true;
      return;
    }
    _bonusTimer = base::Timer::once(left, [this] {
      if (mounted()) setState([&] { _bonusOver = true; });
    });
  }
  bool showing() const {
    if (!_promo) return false;
    // While the session is being restored nobody is signed in yet, and a member would see the card
    // flash up.
    if (AuthService::instance().restoring()) return false;
    if (!AuthService::instance().user()) return true;
    // known() keeps a status that hasn't arrived from being taken for "not a member".
    return PremiumStatus::instance().known() && !PremiumStatus::instance().premium();
  }
  base::Task<> open() {
    if (!_promo) co_return;
    if (_promo->country == "ET") {
      co_await openPremium(context());
      co_return;
    }
    // Lives in this coroutine's frame, so the pointer to it holds until the awaited opening ends.
    // The guard goes along because the card can disappear meanwhile.
    ViewLinkMessenger messenger(&context(), _alive.guard());
    auto opening = openLinkOrSay(&messenger, siteRoot() + "/premium/" + _promo->slug(), tr("the payment page"));
    co_await opening;
  }
  void hide() {
    setState([&] { _promo.reset(); });
    // Without prefs the card is hidden only for the life of this state.
    if (auto prefs = AppStorage::prefs()) hidePromo(*prefs, base::clock().wallMs());
  }
  ui::Ref card(ui::Context& cx);

  std::optional<CountryPromo> _promo;
  base::Timer _bonusTimer;
  bool _bonusOver = false;
  base::Subscription _auth, _status;
  base::AliveFlag _alive;
};

// Needs a promo: build() calls it only when showing() holds, which rules out an empty _promo.
ui::Ref CountryPremiumCardState::card(ui::Context& cx) {
  const AppColors& p = c(cx);
  const CountryPromo& promo = *_promo;
  const std::string title = trf("Premium in {0}", {tr(promo.name())});
  const std::string priceLine = promo.price + " " + tr("a month") + " · " + promo.methods;
  std::optional<std::string> bonus;
  // Checks the clock as well as the flag, so a rebuild never shows an ended bonus even if the
  // timer hasn't fired. A title "Spring" with month 7 reads "Spring: +7 days free".
  if (!_bonusOver && promo.bonus && promo.bonus->liveAt(base::clock().wallMs()))
    bonus = trf("{0}: +{1} days free", {tr(promo.bonus->title), promo.bonus->month});
  ui::Refs texts = {
      ui::Text(title, {.style = AppTypography::head(15.5, {.color = p.text, .weight = 700}), .maxLines = 1,
                       .overflow = ui::TextOverflow::ellipsis}),
      ui::Gap(3),
      ui::RichText({.children = {{.text = promo.price, .style = AppTypography::body(13, {.color = p.ring, .weight = 700})},
                                 {.text = " " + tr("a month") + " · " + promo.methods,
                                  .style = AppTypography::body(13, {.color = p.mutedText})}}},
                   {.maxLines = 3})};
  if (bonus) {
    texts.push_back(ui::Gap(6));
    texts.push_back(ui::Box({.padding = ui::Insets::symmetric(10, 4),
                             .decoration = {.color = p.ring.withOpacity(0.15), .radius = 999}},
                            ui::Text(*bonus, {.style = AppTypography::body(11.5, {.color = p.ring, .weight = 700})})));
  }
  // One spoken label for the whole card; the row below is excluded from semantics so its texts
  // aren't read a second time.
  std::string label = title + ". " + priceLine + (bonus ? ". " + *bonus : "");
  ui::Ref main = Tactile(
      {.onTap = [this] { base::spawn(open()); }, .semanticLabel = label},
      ui::ExcludeSemantics(ui::Row({ui::Text(promo.flag(), {.style = AppTypography::body(26, {})}), ui::Gap(12),
                                    ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(texts))),
                                    AppIcon(AppIcons::chevronRight, {.size = 18, .color = p.mutedText})})),
      ui::Key("country-premium"));
  // A sibling of the main area, not a child, so hiding has its own tap target and label.
  ui::Ref close = Tactile({.onTap = [this] { hide(); }, .scale = 0.9, .semanticLabel = tr("Hide for now")},
                          ui::Padding({.all = 6}, AppIcon(AppIcons::close, {.size = 16, .color = p.mutedText})),
                          ui::Key("country-premium-hide"));
  return ui::Padding(
      {.left = 16, .top = 8, .right = 16, .bottom = 8},
      ui::Box({.padding = ui::Insets::all(14),
               .decoration = {.gradient = ui::Gradient::linear({p.ring.withOpacity(0.14), p.card}),
                              .radius = 18,
                              .border = ui::Border::all(p.ring.withOpacity(0.3), 1)}},
              ui::Row({.crossAxis = ui::CrossAxisAlignment::start}, {ui::Expanded(main), ui::Gap(6), close})));
}

ui::Ref CountryPremiumCardState::build(ui::Context& cx) {
  // An empty box instead of no child keeps AnimatedSize in place, so the card unfolds and folds
  // over 220 ms, or at once under reduced motion.
  ui::Ref child = showing() ? card(cx) : ui::Sized({.width = 0, .height = 0});
  return ui::AnimatedSize({.durationMs = ui::reducedMotion() ? 0 : 220, .curve = ui::Curves::easeOut, .alignment = ui::Alignment::topCenter}, child);
}

}  // namespace

std::unique_ptr<ui::StateBase> CountryPremiumCard::createState() const {
  return std::make_unique<CountryPremiumCardState>();
}

}  // namespace bl
