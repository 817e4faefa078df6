// The sales face: header, perks, the mode's lead-in, the rail tray, the plan
// list and the checkout panel, in one column or, in a wide dialog, two.
#include <regex>

#include "core/api/premium_status.h"
#include "core/edition.h"
#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "features/auth/auth_service.h"
#include "features/premium/data/payment_rules.h"
#include "features/premium/premium_parts.h"
#include "features/premium/premium_state.h"
#include "features/premium/widgets/plan_offers.h"
#include "ui/animation/implicit.h"
#include "ui/built_in_turns.h"
#include "ui/decoration.h"
#include "ui/layout.h"

namespace bl {

using namespace premium;

namespace {

// Builds the sales view from the state's mode, rail and loaded offer. salesRows and
// dialogSalesRows are the two entry points: both start with header, add modeLead where the mode
// has one, and stop there while a gift still needs its recipient. After that come the rail tray
// and offerBody, which shows an error, a skeleton, or the notes, plan cards and checkout panel.
// Nothing is stored here: taps call back into the state (chooseRail, choosePlan,
// choosePatreonTier, startCheckout), and prices, extra days and dates are worked out again on each
// build.
constexpr ui::Color kWhite(0xFFFFFFFF);
// Expiry and deadline values arrive as integer millisecond counts, while longDate and
// extendedUntil are given a Moment. Naming the unit here keeps a raw count from being taken as
// seconds.
Moment momentOf(std::int64_t ms) { return Moment(std::chrono::milliseconds(ms)); }

// Centring is only the default: the dialog's two columns pass TextAlign::start to share the same
// helper.
ui::Ref centred(std::string s, ui::TextStyle style, ui::TextAlign align = ui::TextAlign::center) {
  return ui::Text(std::move(s), {.style = std::move(style), .align = align});
}

// "Family · 12 months" lists as "12 months".
std::string withoutFamilyPrefix(const std::string& name) {
  // Static, so the pattern is compiled once rather than for every plan on every build. The anchor
  // limits it to a leading "Family ·"; a name without that prefix comes back unchanged.
  static const std::regex prefix("^Family\\s*·\\s*");
  return std::regex_replace(name, prefix, "", std::regex_constants::format_first_only);
}

}  // namespace

// The switch has no default, so each mode is spelled out and the return after it is reached only
// by a value outside the enum.
std::string PremiumScreenState::badgeLabel() const {
  switch (_mode) {
    case PremiumMode::buy:
      return tr("BRISALUNE PREMIUM");
    case PremiumMode::extend:
      return tr("EXTEND PREMIUM");
    case PremiumMode::gift:
      return tr("GIFT PREMIUM");
    case PremiumMode::family:
      return tr("FAMILY PLAN");
  }
  return {};
}

std::string PremiumScreenState::headline() const {
  switch (_mode) {
    case PremiumMode::buy:
      return tr("Every movie. Full speed. No ads.");
    case PremiumMode::extend:
      return tr("Keep the films rolling.");
    case PremiumMode::gift:
      return tr("Give someone every movie.");
    case PremiumMode::family: {
      // Three cases: no family yet, a family that is running, and one that has lapsed. The null
      // test must come first because the second test dereferences own.
      const Family* own = ownFamily();
      return !own          ? tr("One plan. Five accounts.")
             : own->active ? tr("Keep your family watching.")
                           : tr("Renew your family plan.");
    }
  }
  return {};
}

// The rail is tested before the mode because Patreon sells a recurring membership and the
// fixed-duration wording would be untrue there. Buy and extend share one Patreon heading.
std::string PremiumScreenState::planHeading() const {
  if (_rail == PayRail::patreon) {
    if (_mode == PremiumMode::gift) return tr("A gift membership, bought on Patreon");
    if (_mode == PremiumMode::family) return tr("A family plan, renewed by Patreon");
    return tr("Recurring Premium, managed by Patreon");
  }
  // Having a family is enough here, active or not: a lapsed one is also renewed by adding time, so
  // only a user without one is asked to choose a family plan.
  if (_mode == PremiumMode::extend || (_mode == PremiumMode::family && ownFamily()))
    return tr("Choose how long to add");
  if (_mode == PremiumMode::family) return tr("Choose a family plan");
  if (_mode == PremiumMode::gift) return tr("Choose how long to give");
  return tr("Choose a fixed-duration plan");
}

std::string PremiumScreenState::planNote() const {
  // Each mode returns inside this switch, so everything below it applies to Patreon alone.
  if (_rail != PayRail::patreon) {
    switch (_mode) {
      case PremiumMode::extend:
        return tr("The time is added after the days you still have. Nothing renews automatically.");
      case PremiumMode::family:
        return tr("One payment covers everyone. Nothing renews automatically.");
      case PremiumMode::gift:
        return tr("It is added to whatever time they already have. Nothing renews automatically.");
      case PremiumMode::buy:
        return tr("Direct plans do not renew automatically. Switch methods without losing your plan choice.");
    }
  }
  // Gift is settled before the yearly saving is read, since its note speaks of a gift link and not
  // of monthly or yearly billing.
  if (_mode == PremiumMode::gift)
    return tr("Card or PayPal. Patreon hands you a gift link to send. It does not use the email above.");
  // An offer that has not loaded counts as a saving of 0. Below 1 the percentage is left out, so
  // the note never says "save 0%"; a saving of 16 gives "(save 16%)".
  const std::int64_t saving = _offer ? _offer->patreon.yearlySavingPercent : 0;
  if (saving < 1) return tr("Card or PayPal, monthly or yearly. Patreon handles renewal and cancellation.");
  return trf("Card or PayPal, monthly or yearly (save {0}%). Patreon handles renewal and cancellation.", {saving});
}

namespace {

// Shared by the one-column and dialog layouts, which differ only in the gap under the badge. Ends
// without a trailing gap, so each caller adds its own.
ui::Refs header(PremiumScreenState& s, ui::Context& cx, double gapAfterBadge) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs rows = {HeroBadge(s.badgeLabel(), s.mode() == PremiumMode::family ? icons::people : icons::bolt),
                   ui::Gap(gapAfterBadge)};
  // The unlock argument can be set in any mode, but the card is drawn only when buying.
  if (s.mode() == PremiumMode::buy && s.view().args.unlock) {
    rows.push_back(UnlockCard(*s.view().args.unlock));
    rows.push_back(ui::Gap(18));
  }
  rows.push_back(centred(
      s.headline(), AppTypography::head(32, {.color = kWhite, .height = 1.05, .letterSpacing = -0.6, .weight = 700})));
  // Members don't see the invitation, even if invitedBy is set. An inviter without a first name
  // appears as "A friend", so the sentence still has a subject.
  if (s.mode() == PremiumMode::buy && s.invitedBy() && !s.isMember()) {
    const std::string who = s.invitedBy()->firstName.empty() ? tr("A friend") : s.invitedBy()->firstName;
    rows.push_back(ui::Gap(16));
    rows.push_back(ui::Center(ui::Box(
        {.padding = {14, 8, 14, 8},
         .decoration = {.color = c.ring.withOpacity(0.10),
                        .radius = 99,
                        .border = ui::Border::all(c.ring.withOpacity(0.35), 1)}},
        ui::Row({.mainAxisSize = ui::MainAxisSize::min, .spacing = 8},
                {AppIcon(icons::gift, {.size = 15, .color = c.ring}),
                 ui::Flexible(ui::Text(trf("{0} gave you {1} extra days: pick a month or longer and they're added.",
                                           {who, s.invitedBy()->days}),
                                       {.style = prose(13, 0.85, {}, {}, 700)}))}))));
  }
  return rows;
}

}  // namespace

// Returns no rows for buy, whose lead-in is the perks added by the callers. Otherwise the rows end
// with a gap of 10, ready for what follows.
ui::Refs PremiumScreenState::modeLead(ui::Context&) {
  ui::Refs rows;
  switch (_mode) {
    case PremiumMode::buy:
      break;
    case PremiumMode::extend: {
      // Once an offer is loaded its expiry is used even when empty; PremiumStatus only fills in
      // before that. With no end date there is nothing to count down to, so the card is dropped.
      const auto end = _offer ? _offer->membership.expiresAt : PremiumStatus::instance().expiresAt();
      if (!end) break;
      // Patreon has no fixed-duration plan to add, so the countdown gets a null plan and 0 extra
      // days.
      const PremiumPlan* plan = _rail == PayRail::patreon ? nullptr : chosenPlan();
      rows.push_back(ExtendCountdown(*end, plan, plan ? extraDays(plan->code) : 0, now()));
      rows.push_back(ui::Gap(10));
      break;
    }
    case PremiumMode::gift: {
      rows.push_back(centred(tr("Pay once and Premium switches on for a friend's Brisalune account. No renewal, and "
                                "nothing for them to redeem."),
                             prose(14, 0.55, {}, 1.5)));
      rows.push_back(ui::Gap(16));
      // The card gets pointers to the state's own text controllers, so the typed email and note
      // live in the state and not in the card, which is rebuilt each time. Continue starts a task,
      // and base::spawn lets a plain void callback launch it.
      GiftCardArgs g{.recipient = _giftTo,
                     .email = &_giftEmail,
                     .note = &_giftMessage,
                     .checking = _checkingGift,
                     .error = _giftProblem,
                     .onContinue = [this] { base::spawn(confirmGiftTo()); }};
      // While checkout is starting, the change callback stays unset, so the recipient can't be
      // swapped through this card under an order being made.
      if (!_starting) g.onChange = [this] { changeRecipient(); };
      if (!AppEdition::amharic) {
        // Copied into the callback by value, so a later reload of the offer can't leave the tap
        // with a dangling reference.
        const auto creator = _offer ? _offer->patreon.creatorUrl : std::nullopt;
        g.onPatreonGift = [this, creator] { base::spawn(open(patreonGiftUrl(creator))); };
      }
      rows.push_back(GiftRecipientCard(std::move(g)));
      rows.push_back(ui::Gap(10));
      break;
    }
    case PremiumMode::family: {
      const Family* own = ownFamily();
      std::string line;
      // Covers both a missing family and one without an end date. The two branches below
      // dereference expiresAt, so this test has to stay first.
      if (!own || !own->expiresAt)
        line = tr("You and up to four others, each with Premium on their own account.");
      else if (own->active)
        line = trf("Your family plan runs until {0}. Time you add comes after that, for everyone in it.",
                   {longDate(momentOf(*own->expiresAt))});
      else
        line = trf("Your family plan ended on {0}. Renew it and Premium is back on for everyone in it.",
                   {longDate(momentOf(*own->expiresAt))});
      rows.push_back(centred(line, prose(14, 0.6, {}, 1.5)));
      rows.push_back(ui::Gap(10));
      break;
    }
  }
  return rows;
}

ui::Ref PremiumScreenState::methodTray(ui::Context&) {
  ui::Refs cards;
  for (PayRail r : rails()) {
    // The gap goes before every card but the first, which leaves the tray's padding even at both
    // ends.
    if (!cards.empty()) cards.push_back(ui::Gap(4));
    // Only the India rail can show as paused, and only after the offer has loaded; until then it
    // is drawn as a normal choice.
    cards.push_back(MethodCard(
        r, r == _rail, [this, r] { chooseRail(r); }, r == PayRail::india && _offer && _offer->indiaPaused));
  }
  return ui::Box({.padding = ui::Insets::all(6),
                  .decoration = {.color = kWhite.withOpacity(0.06),
                                 .radius = 20,
                                 .border = ui::Border::all(kWhite.withOpacity(0.08), 1)}},
                 ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                            std::move(cards)));
}

namespace {

// Picks what Patreon would sell, from most to least specific: the family tier in family mode or
// when that tier was chosen, then the listed Premium tier, then a generic entry with the plain
// monthly price. A tier without its own link falls back to the join page. Both the plan card and
// the checkout panel use this, so they agree on title and price.
PatreonOffer patreonOfferOf(const PremiumScreenState& s, const PatreonInfo& p) {
  const auto tier = s.mode() == PremiumMode::family ? s.familyTier()
                    : s.patreonTier() == "family"   ? s.patreonFamily()
                                                    : std::nullopt;
  if (tier) return {true, tier->title, tier->url.value_or(patreonJoinPage()), tier->monthlyUsdMinor};
  if (p.premium)
    return {false, p.premium->title, p.premium->url.value_or(patreonJoinPage()), p.premium->monthlyUsdMinor};
  return {false, tr("Premium"), patreonJoinPage(), p.monthlyPriceUsdMinor};
}

}  // namespace

// Builds the selectable cards for the current rail. Patreon gives one or two monthly tiers and
// returns early; the direct rails go on to one card per fixed-duration plan.
ui::Refs PremiumScreenState::planCards(ui::Context& cx, const PremiumOffer& offer) {
  ui::Refs rows;
  if (_rail == PayRail::patreon) {
    const auto tier = familyTier();
    // Two tiers are offered side by side only when buying and when a family tier exists. Otherwise
    // there is one possible choice, so a single card is drawn as chosen and without a tap handler.
    if (!tier || _mode != PremiumMode::buy) {
      const PatreonOffer o = patreonOfferOf(*this, offer.patreon);
      rows.push_back(PlanCard({.name = _mode == PremiumMode::gift ? tr("Patreon gift membership") : o.title,
                               .meta = _mode == PremiumMode::gift ? tr("You choose how many months on Patreon")
                                       : o.family                 ? tr("You and 4 others")
                                                                  : tr("Monthly or yearly"),
                               .price = money(o.monthlyUsdMinor, "USD"),
                               .unit = "/ month",
                               .chosen = true}));
      return rows;
    }
    const std::string premiumName = offer.patreon.premium ? offer.patreon.premium->title : tr("Premium");
    const std::int64_t premiumUsd =
        offer.patreon.premium ? offer.patreon.premium->monthlyUsdMinor : offer.patreon.monthlyPriceUsdMinor;
    // The tier strings are also the selection keys: they are compared with _patreonTier and handed
    // to choosePatreonTier, and patreonOfferOf tests for "family". They must change together and
    // are not translated.
    const struct {
      std::string name, tier;
      std::int64_t usd;
      std::string who;
    } tiers[] = {{premiumName, "premium", premiumUsd, tr("Just you")},
                 {tier->title, "family", tier->monthlyUsdMinor, tr("You and 4 others")}};
    for (const auto& t : tiers) {
      rows.push_back(PlanCard({.name = t.name,
                               .meta = t.who,
                               .price = money(t.usd, "USD"),
                               .unit = "/ month",
                               .chosen = _patreonTier == t.tier,
                               .onTap = [this, tierName = t.tier] { choosePatreonTier(tierName); }}));
      rows.push_back(ui::Gap(8));
    }
    return rows;
  }
  const bool family = _mode == PremiumMode::family;
  const auto best = family ? offer.bestFamilyCode(_rail) : offer.bestValueCode(_rail);
  // The upgrade credit of the chosen family plan.
  if (family)
    if (const PremiumPlan* chosen = chosenPlan())
      if (const FamilyPrice* q = quoteOf(*chosen); q && q->credit) {
        const AppColors& c = AppColors::of(cx);
        // One day has its own sentence because the plural text would read "1 paid days".
        const std::string rest = q->credit->days == 1
                                     ? trf("the 1 paid day left on your Premium takes {0} off.",
                                           {money(q->credit->amountMinor, q->currency)})
                                     : trf("the {0} paid days left on your Premium take {1} off.",
                                           {q->credit->days, money(q->credit->amountMinor, q->currency)});
        rows.push_back(ui::Box(
            {.padding = ui::Insets::all(14),
             .decoration = {.color = c.ring.withOpacity(0.10),
                            .radius = 16,
                            .border = ui::Border::all(c.ring.withOpacity(0.4), 1)}},
            ui::RichText({.children = {{.text = tr("Upgrade credit:") + " ", .style = prose(13, 1, c.ring, {}, 700)},
                                       {.text = rest, .style = prose(13, 0.8, {}, 1.45)}}})));
        rows.push_back(ui::Gap(8));
      }
  // Read once, so all cards in the list count their end dates from the same instant.
  const std::int64_t at = now();
  for (const auto& plan : plansOf(offer)) {
    std::string name = family ? withoutFamilyPrefix(plan.name) : plan.name;
    // Translated after the prefix is removed, so the lookup uses "12 months" and not "Family · 12
    // months".
    if (AppEdition::amharic) name = tr(name);
    // Campaign days don't apply to family plans. Elsewhere they add up with renewal days: 3
    // campaign and 2 renewal days give x = 5.
    const std::int64_t campaignDays = family ? 0 : bonusDays(campaign(), plan.code);
    const std::int64_t x = campaignDays + renewalDays(plan.code);
    const std::int64_t d = plan.durationDays;
    std::string meta;
    if (_mode == PremiumMode::extend) {
      // The new end is computed from the paid and extra days together. With d = 30 and x = 5 it is
      // asked for 35 days, and the text reads "30 + 5 days · until" that date. A missing expiry is
      // passed on as empty.
      const Moment end = extendedUntil(
          offer.membership.expiresAt ? std::optional(momentOf(*offer.membership.expiresAt)) : std::nullopt, d + x,
          momentOf(at));
      meta = x > 0 ? trf("{0} + {1} days · until {2}", {d, x, longDate(end)})
                   : trf("{0} days · until {1}", {d, longDate(end)});
    } else if (family) {
      // Someone who already has a family sees the date it would run to; a first purchase has no
      // earlier end to build on and shows only the length.
      const Family* own = ownFamily();
      meta =
          own ? trf("{0} days · until {1}",
                    {d, longDate(extendedUntil(own->expiresAt ? std::optional(momentOf(*own->expiresAt)) : std::nullopt,
                                               d, momentOf(at)))})
              : trf("{0} days", {d});
    } else if (x > 0) {
      // Buying and gifting both land here. A 30-day plan with 5 extra days reads "30 + 5 free = 35
      // days".
      meta = trf("{0} + {1} free = {2} days", {d, x, d + x});
    } else {
      meta = trf("{0} days", {d});
      // The weekly price appears only on plans without extra days, and only if one exists for this
      // rail.
      if (const auto weekly = plan.perWeekOn(_rail, atListPrice())) meta += " · " + *weekly;
    }
    const FamilyPrice* quote = quoteOf(plan);
    // The first match wins: the price before an upgrade credit, then the Telebirr list price
    // outside gift mode, then whatever twoHalvesOn returns, which may be nothing.
    std::optional<std::string> listPrice;
    if (quote && quote->credit)
      listPrice = money(quote->listMinor, quote->currency);
    else if (_rail == PayRail::ethiopia && _mode != PremiumMode::gift && plan.listEtbMinor)
      listPrice = money(*plan.listEtbMinor, "ETB");
    else
      listPrice = offer.twoHalvesOn(plan, _rail);
    // A plan this rail can't sell is still listed, but with no bonus days and no tap handler, so
    // it can't be selected from its card.
    const bool available = plan.sellableOn(_rail);
    PlanCardArgs card{.name = name,
                      .meta = meta,
                      .price = priceOf(plan).value_or(""),
                      .listPrice = listPrice,
                      .chosen = plan.code == _planCode,
                      .bestValue = best && plan.code == *best,
                      .bonusDays = available ? x : 0,
                      .giftMonths = _mode == PremiumMode::gift ? 0 : offer.giftMonthsFor(plan.code),
                      .available = available};
    if (available) card.onTap = [this, code = plan.code] { choosePlan(code); };
    rows.push_back(PlanCard(std::move(card)));
    rows.push_back(ui::Gap(8));
  }
  return rows;
}

// Gathers the state into plain arguments, so the panel never reaches into the state itself. The
// offer and plan go in as raw pointers without ownership, and plan is null when none is chosen,
// which is why the values derived from it are guarded.
ui::Ref PremiumScreenState::checkoutPanel(ui::Context&, const PremiumOffer& offer) {
  const PremiumPlan* plan = chosenPlan();
  CheckoutArgs a{.gift = _mode == PremiumMode::gift,
                 .family = _mode == PremiumMode::family,
                 .signedIn = AuthService::instance().user() != nullptr,
                 .starting = _starting,
                 .connecting = _connecting,
                 .patreonOffer = patreonOfferOf(*this, offer.patreon),
                 .offer = &offer,
                 .rail = _rail,
                 .plan = plan,
                 .campaign = campaign(),
                 .renewalDays = plan ? renewalDays(plan->code) : 0,
                 .priceText = plan ? priceOf(*plan) : std::nullopt};
  a.onSignIn = [this] { base::spawn(signIn()); };
  // These two only switch the rail; payment still needs a separate onCheckout.
  a.onUseTelebirr = [this] { chooseRail(PayRail::ethiopia); };
  a.onPayWithCrypto = [this] { chooseRail(PayRail::world); };
  a.onCheckout = [this] { base::spawn(startCheckout()); };
  // Resolved before a is moved into the panel, and captured by value. A gift opens the creator's
  // gift page; the other modes open the page of the tier patreonOfferOf picked.
  const std::string patreonPage =
      _mode == PremiumMode::gift ? patreonGiftUrl(offer.patreon.creatorUrl) : a.patreonOffer.url;
  a.onPatreon = [this, patreonPage] { base::spawn(open(patreonPage)); };
  a.onConnectPatreon = [this] { base::spawn(connectPatreon()); };
  a.onHelp = [this] { support(); };
  return CheckoutPanel(std::move(a));
}

ui::Ref PremiumScreenState::offerBody(ui::Context& cx) {
  std::string key;
  ui::Ref body;
  // Failure is tested first, so a failed load shows the error and its retry even if an earlier
  // offer is still held.
  if (_failed) {
    key = "error", body = LoadError([this] { base::spawn(load()); });
  } else if (!_offer) {
    key = "skeleton", body = PlansSkeleton();
  } else {
    // One key for all modes and rails: changing plan or rail updates the list in place, and the
    // cross-fade is kept for moves between error, skeleton and plans.
    key = "plans";
    const PremiumOffer& offer = *_offer;
    ui::Refs rows;
    const bool giftOrFamily = _mode == PremiumMode::gift || _mode == PremiumMode::family;
    // A campaign must also have something to say for these plans: an empty bonus line hides the
    // banner. Gifts still show it, unlike the trial and renewal notes below.
    if (_rail != PayRail::patreon && _mode != PremiumMode::family)
      if (const auto live = campaign(); live && !bonusLine(live, offer.plans).empty()) {
        rows.push_back(CampaignBanner(*live, offer.plans, now()));
        rows.push_back(ui::Gap(10));
      }
    // The end-of-trial note promises a special Telebirr price, so it needs at least one plan with
    // a list price to compare against.
    bool listed = false;
    for (const auto& p : offer.plans) listed = listed || p.listEtbMinor.has_value();
    if (offer.offer && !giftOrFamily && _rail == PayRail::ethiopia && listed) {
      rows.push_back(
          OfferNote(tr("Your end-of-trial price"),
                    trf("until {0}. Pay with Telebirr to keep it.", {longDate(momentOf(offer.offer->endsAt))}),
                    ui::TextAlign::start));
      rows.push_back(ui::Gap(10));
    }
    if (!giftOrFamily && _rail != PayRail::patreon)
      if (const auto by = earlyBy(offer.renewal, now())) {
        rows.push_back(OfferNote(tr("Renewal offer"),
                                 trf("until {0} only. Renew now and get extra days free.", {longDate(momentOf(*by))}),
                                 ui::TextAlign::start));
        rows.push_back(ui::Gap(10));
      }
    const bool buyOrExtend = _mode == PremiumMode::buy || _mode == PremiumMode::extend;
    // An order that is still open suppresses the question about why an earlier one went unpaid, as
    // does having dismissed it.
    if (_planOffers.unpaid && !_unpaidDismissed && !offer.openOrder && buyOrExtend) {
      // The key stays fixed while the card's position shifts with the notes that come and go above
      // it.
      rows.push_back(ui::Keyed(ui::Key("unpaid-why"),
                               ui::make<UnpaidWhyCard>(
                                   *_planOffers.unpaid, [this](bool) { dismissUnpaid(); }, [this] { support(); })));
      rows.push_back(ui::Gap(12));
    }
    // Accepting the nudge selects "year", which makes this condition false, so the line disappears
    // on the next build.
    if (_mode == PremiumMode::extend && _planOffers.year && _planCode != "year") {
      rows.push_back(ui::Keyed(ui::Key("year-nudge-line"),
                               ui::make<YearNudgeLine>(*_planOffers.year, [this] { choosePlan("year"); })));
      rows.push_back(ui::Gap(12));
    }
    for (auto& card : planCards(cx, offer)) rows.push_back(std::move(card));
    if (familyFromBuy()) {
      // The single Patreon card has no gap after it, while each direct plan card brings its own.
      if (_rail == PayRail::patreon) rows.push_back(ui::Gap(8));
      rows.push_back(FamilyEntry([this] { switchMode(PremiumMode::family); }));
    }
    rows.push_back(ui::Gap(14));
    rows.push_back(checkoutPanel(cx, offer));
    // Done last, over the finished list, so rows added above are covered without wrapping each one
    // by hand.
    for (ui::Ref& row : rows) row = ui::InTurn(std::move(row));
    body = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                      std::move(rows));
  }
  return FadeSwitch(key, body);
}

ui::Refs PremiumScreenState::salesRows(ui::Context& cx) {
  ui::Refs rows = header(*this, cx, 16);
  rows.push_back(ui::Gap(24));
  if (_mode == PremiumMode::buy)
    for (const auto& perk : perksHere()) {
      rows.push_back(PerkCard(perk, false));
      rows.push_back(ui::Gap(10));
    }
  for (auto& r : modeLead(cx)) rows.push_back(std::move(r));
  // Until a recipient is settled, the gift card from modeLead is the last row: no rail, plan or
  // checkout can be reached.
  if (awaitingRecipient()) return rows;
  rows.push_back(ui::Gap(20));
  rows.push_back(centred(tr("CHOOSE YOUR PAYMENT METHOD"), prose(11.5, 0.45, {}, {}, 600, 1.6)));
  rows.push_back(ui::Gap(6));
  rows.push_back(
      centred(planHeading(), AppTypography::head(20, {.color = kWhite, .letterSpacing = -0.3, .weight = 700})));
  rows.push_back(ui::Gap(6));
  rows.push_back(centred(planNote(), prose(13, 0.5, {}, 1.5)));
  rows.push_back(ui::Gap(18));
  rows.push_back(methodTray(cx));
  rows.push_back(ui::Gap(14));
  rows.push_back(offerBody(cx));
  return rows;
}

// The same content as salesRows, arranged for width: compact perks in one row, then the rails to
// the left of the plans. Changes to the order or the early return usually belong in both methods.
ui::Refs PremiumScreenState::dialogSalesRows(ui::Context& cx) {
  ui::Refs rows = header(*this, cx, 14);
  rows.push_back(ui::Gap(22));
  if (_mode == PremiumMode::buy) {
    ui::Refs perks;
    for (const auto& perk : perksHere()) {
      // An empty list marks the first perk, so gaps fall only between cards.
      if (!perks.empty()) perks.push_back(ui::Gap(10));
      perks.push_back(ui::Expanded(PerkCard(perk, true)));
    }
    // IntrinsicHeight gives the row the height of its tallest perk, and stretch then brings the
    // other cards up to it.
    rows.push_back(ui::IntrinsicHeight(ui::Row({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(perks))));
  } else {
    // The lead-in is held to 520 so its text and gift fields don't spread across the whole dialog.
    rows.push_back(ui::Center(ui::ConstrainedBox(
        {.maxWidth = 520},
        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                   modeLead(cx)))));
  }
  if (awaitingRecipient()) return rows;
  rows.push_back(ui::Gap(26));
  ui::Ref left =
      ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                 {centred(tr("CHOOSE YOUR PAYMENT METHOD"), prose(11.5, 0.45, {}, {}, 600, 1.6), ui::TextAlign::start),
                  ui::Gap(10), ui::InTurn(methodTray(cx))});
  ui::Ref right = ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
      {centred(planHeading(), AppTypography::head(20, {.color = kWhite, .letterSpacing = -0.3, .weight = 700}),
               ui::TextAlign::start),
       ui::Gap(6), centred(planNote(), prose(13, 0.5, {}, 1.5), ui::TextAlign::start), ui::Gap(14),
       ui::InTurn(offerBody(cx))});
  // The width left after the gap is shared 5 to 6, giving the plans more room: of 1120, the gap
  // takes 20, the rails 500 and the plans 600. Aligning to the start keeps the shorter column at
  // the top.
  rows.push_back(ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
                         {ui::Expanded(left, 5), ui::Gap(20), ui::Expanded(right, 6)}));
  return rows;
}

}  // namespace bl
