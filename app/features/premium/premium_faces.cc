// The Premium page's frame, its dialog form and the member faces.
#include "core/api/premium_status.h"
#include "core/edition.h"
#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_scroll_physics.h"
#include "core/widgets/overlay_circle_button.h"
#include "features/premium/data/payment_rules.h"
#include "features/premium/premium_doors.h"
#include "features/premium/premium_parts.h"
#include "features/premium/premium_state.h"
#include "features/premium/widgets/plan_offers.h"
#include "features/shell/app_sheet.h"
#include "ui/animation/implicit.h"
#include "ui/built_in_turns.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"

namespace bl {

using namespace premium;

namespace {

// Builds what the Premium screen shows, as a full page or as a dialog. Both forms ask faceRows()
// for the rows of the current face and wrap them in the same fade, scroll view and backdrop, while
// the Amharic sale page hands its content to a separate purchase flow. The rows are drawn from the
// loaded offer, the family view and the last family outcome, and their buttons call back into the
// state to switch mode, open links or leave for the family screen. Before an offer is loaded, the
// member faces fall back to an empty membership.
constexpr ui::Color kWhite(0xFFFFFFFF);
Moment momentOf(std::int64_t ms) { return Moment(std::chrono::milliseconds(ms)); }

ui::Ref centred(std::string s, ui::TextStyle style) {
  return ui::Text(std::move(s), {.style = std::move(style), .align = ui::TextAlign::center});
}
ui::Ref faceTitle(std::string s) {
  return centred(std::move(s), AppTypography::head(24, {.color = kWhite, .letterSpacing = -0.5, .weight = 700}));
}
ui::Ref faceLine(std::string s) { return centred(std::move(s), prose(14, 0.55, {}, 1.5)); }

// The builder delays the colour lookup until a context exists, so callers can make the badge
// without passing one.
ui::Ref roundBadge(const IconData& icon) {
  return ui::Builder([icon](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    return ui::Center(ui::Box({.width = 48,
                               .height = 48,
                               .decoration = {.color = c.ring.withOpacity(0.15), .shape = ui::Shape::circle},
                               .alignment = ui::Alignment::center},
                              AppIcon(icon, {.size = 24, .color = c.ring})));
  });
}

// The title starts 104 below the top of the face: 40 of gap, the 48 badge and 16 more.
ui::Refs faceTop(const IconData& icon) { return {ui::Gap(40), roundBadge(icon), ui::Gap(16)}; }

// The Amharic edition swaps the currency code for its own word. The search includes the leading
// space, so four characters are replaced; a text without " ETB" is left as it is.
std::string etb(std::int64_t minor) {
  std::string text = money(minor, "ETB");
  if (AppEdition::amharic)
    if (const auto at = text.find(" ETB"); at != std::string::npos) text.replace(at, 4, " ብር");
  return text;
}

// The day is taken in the device's time zone, so the same instant can give different days in
// different places. Milliseconds are cut to whole seconds, tm_mon counts from 0 and tm_year from
// 1900, hence the two additions.
std::string dmy(std::int64_t ms) {
  const std::time_t t = std::time_t(ms / 1000);
  std::tm local{};
  localtime_r(&t, &local);
  return std::to_string(local.tm_mday) + "/" + std::to_string(local.tm_mon + 1) + "/" +
         std::to_string(local.tm_year + 1900);
}

// The order of the tests decides the wording. Lifetime wins over any source or end date, then the
// named sources are tried, and only a membership matching none of them reaches the plain date
// line. A null PatreonInfo is allowed and gives the general Patreon sentence.
std::string activeLine(const PremiumMembership& m, const PatreonInfo* p) {
  if (m.lifetime) return tr("Lifetime access.");
  if (m.source == "patreon")
    return p && p->tier == "family"
               ? tr("Active through your Patreon Family Plan. Patreon manages renewal and cancellation.")
               : tr("Active through your Patreon membership. Patreon manages renewal and cancellation.");
  if (m.source == "both") return tr("Active through Patreon and your direct Premium access.");
  if (m.source == "family") {
    // A family plan that renews is shown without a date even when one is known, because that date
    // would read as the end of access.
    if (!m.expiresAt || m.familyRenews) return tr("Active through a family plan.");
    const std::string d = dmy(*m.expiresAt);
    // The day, month and year go in as separate arguments so that a translation can reorder them.
    // With slashes at positions 1 and 4, the parts start at 0, 2 and 5, and the month is 4 - 1 - 1
    // = 2 characters long.
    const auto a = d.find('/'), b = d.rfind('/');
    return trf("Active through a family plan, until {0}/{1}/{2}.",
               {d.substr(0, a), d.substr(a + 1, b - a - 1), d.substr(b + 1)});
  }
  if (!m.expiresAt) return tr("Direct streaming and full-speed downloads are unlocked.");
  const std::string d = dmy(*m.expiresAt);
  const auto a = d.find('/'), b = d.rfind('/');
  return trf("Until {0}/{1}/{2}.", {d.substr(0, a), d.substr(a + 1, b - a - 1), d.substr(b + 1)});
}

}  // namespace

namespace premium {
// Gives other files the same wording as the active face, since activeLine() is private to this
// one.
std::string membershipLine(const PremiumMembership& m, const PatreonInfo* p) { return activeLine(m, p); }
}  // namespace premium

ui::Ref PremiumScreenState::build(ui::Context& cx) { return AppSheet::isDialog(cx) ? dialog(cx) : page(cx); }

// Only the sales face has a separate wide layout; the other faces return the same rows in the page
// and in the dialog.
ui::Refs PremiumScreenState::faceRows(ui::Context& cx, bool wide) {
  switch (face()) {
    case PremiumFace::sales:
      return wide ? dialogSalesRows(cx) : salesRows(cx);
    case PremiumFace::active:
      return activeRows(cx);
    case PremiumFace::nothingToExtend:
      return nothingToExtendRows(cx);
    case PremiumFace::familyRefused:
      return familyRefusedRows(cx);
    case PremiumFace::familyPaid:
      return familyPaidRows(cx);
  }
  // Reached only if face() yields a value outside the cases above; the screen then shows no rows,
  // but still its footer and button.
  return {};
}

namespace {

// The face's rows, cross-faded when the mode or the face changes.
ui::Ref fadingFace(PremiumMode mode, PremiumFace face, ui::Refs rows) {
  // Both numbers are needed: moving from buying to extending can keep the sales face, and only the
  // mode part of the key then changes and sets off the fade.
  const std::string key = std::to_string(int(mode)) + "/" + std::to_string(int(face));
  for (ui::Ref& row : rows) row = ui::InTurn(std::move(row));
  return FadeSwitch(key,
                    ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                               std::move(rows)));
}

}  // namespace

ui::Ref PremiumScreenState::page(ui::Context& cx) {
  ui::Ref content;
  if (amSale()) {
    // The flow gets a pointer into this state's own offer, or null when there is none, so the
    // pointer is good only while that offer stays in place. The callbacks likewise capture this
    // state.
    AmFlowArgs a{.offer = _offer ? &*_offer : nullptr,
                 .failed = _failed,
                 .reload = [this] { base::spawn(load()); },
                 .signInToBuy = [this] { return signInToBuy(); },
                 .support = [this] { support(); },
                 .extend = _mode == PremiumMode::extend};
    // The flow is told of a recipient only in gift mode and only once confirmed; an address merely
    // typed in the field is not passed on.
    if (_mode == PremiumMode::gift && _giftTo) a.giftEmail = _giftTo->email;
    // Mirrors the gift refusal in checkout. The email must be copied into the field before the
    // recipient is reset, or there would be nothing left to correct.
    a.onGiftRefused = [this](std::exception_ptr e) {
      setState([&] {
        _giftEmail.setText(_giftTo ? _giftTo->email : "");
        _giftTo.reset();
        _giftProblem = giftRefusalLine(e);
      });
    };
    // The key joins the mode and the recipient's email, so changing either one gives the flow a
    // new identity, and steps begun for one person are not carried over to another.
    content = ui::Keyed(ui::Key(std::to_string(int(_mode)) + "/" + (_giftTo ? _giftTo->email : "")),
                        PremiumDoors::amPremiumFlow(a));
  } else {
    // The top padding of 56 clears the back button, which ends at 8 + 40 = 48. Within the 520
    // limit, the side padding of 16 leaves the rows at most 488.
    content =
        ui::ScrollView({.controller = &_scroll, .physics = AppScrollPhysics::bouncing(), .padding = {16, 56, 16, 32}},
                       ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                                  {fadingFace(_mode, face(), faceRows(cx, false)), ui::Gap(28), LegalFooter()}));
  }
  ui::Ref back = OverlayCircleButton({.icon = icons::back,
                                      .diameter = 40,
                                      .iconSize = 20,
                                      .color = kWhite,
                                      .onTap = [&cx] { ui::Navigator::of(cx).maybePop(); },
                                      .tooltip = tr("Back"),
                                      .semanticLabel = tr("Back")});
  // The button comes last in the stack, so it is painted over the scrolling content and stays
  // tappable while rows pass beneath it.
  return ui::ColoredBox(ui::Color(0xFF000000),
                        ui::Stack({ui::PositionedFill(Backdrop(_wall)),
                                   ui::PositionedFill(ui::Align({.alignment = ui::Alignment::topCenter},
                                                                ui::ConstrainedBox({.maxWidth = 520}, content))),
                                   ui::Positioned({.left = 8, .top = 8}, back)}));
}

// The two-column sales face is chosen by the dialog's own width, side padding included: a
// 688-wide window's 640-wide dialog has it.
ui::Ref PremiumScreenState::dialog(ui::Context& cx) {
  ui::Ref close = OverlayCircleButton({.icon = icons::close,
                                       .diameter = 32,
                                       .iconSize = 16,
                                       .color = kWhite,
                                       .onTap = [&cx] { ui::Navigator::of(cx).maybePop(); },
                                       .tooltip = tr("Close"),
                                       .semanticLabel = tr("Close")});
  return ui::LayoutBuilder([this, close](ui::Context& cx, const ui::Constraints& box) {
    // The test uses the width before padding. At exactly 640 the wide face is chosen, and its rows
    // then have 640 - 32 - 32 = 576 to share.
    const bool wide = box.maxWidth >= 640;
    ui::Ref column =
        ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                   {fadingFace(_mode, face(), faceRows(cx, wide)), ui::Gap(28), ui::InTurn(LegalFooter())});
    // The card follows the column's height up to its greatest, so a short face leaves no black field below.
    ui::Ref scroll = ui::ScrollView({.controller = &_scroll,
                                     .physics = AppScrollPhysics::bouncing(),
                                     .padding = {32, 28, 32, 24},
                                     .shrinkWrap = true},
                                    column);
    // The backdrop is laid at the height the card glides to, in its layer, so the glide only cuts
    // it: its scrims are painted once per face, not at each height on the way.
    return ui::AnimatedSize(
        {.durationMs = 220, .curve = ui::Curves::easeOut, .alignment = ui::Alignment::topCenter, .glideInLayer = true},
        ui::Stack({.fit = ui::StackFit::passthrough},
                  {ui::PositionedFill(Backdrop(_wall)), scroll, ui::Positioned({.top = 12, .right = 12}, close)}));
  });
}

// Stacks the member's face from top to bottom: status, Patreon details, personal offers, the price
// note, actions, and last the Patreon connection. Each block brings its own leading gap, so a
// block that is left out leaves no hole.
ui::Refs PremiumScreenState::activeRows(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  const PremiumMembership m = _offer ? _offer->membership : PremiumMembership{};
  // Null without an offer, so the Patreon blocks below test it first. It points into the loaded
  // offer and must not be kept by a button's callback.
  const PatreonInfo* p = _offer ? &_offer->patreon : nullptr;
  ui::Refs rows = faceTop(icons::tick);
  // The trial wording exists only in the Amharic edition. Its length falls back to 30 days when
  // the server gives none; a trial elsewhere gets the ordinary active line.
  const bool amTrial = AppEdition::amharic && m.trial;
  rows.push_back(faceTitle(amTrial ? "ለ" + std::to_string(m.trialDays.value_or(30)) + " ቀን ነፃ ፕሪሚየም አግኝተዋል"
                                   : tr("Premium is active")));
  rows.push_back(ui::Gap(6));
  if (amTrial && m.expiresAt)
    rows.push_back(faceLine(
        trf("{0} days of your free trial left. It runs until {1}.",
            {daysLeft(momentOf(*m.expiresAt), momentOf(now())).value_or(0), longDate(momentOf(*m.expiresAt))})));
  else
    rows.push_back(faceLine(activeLine(m, p)));
  if (p && p->active) {
    if (const auto line = patreonPaidLine(*p)) {
      rows.push_back(ui::Gap(4));
      rows.push_back(centred(*line, prose(13, 0.45, {}, 1.5)));
    }
    if (p->tier == "family") {
      rows.push_back(ui::Gap(20));
      rows.push_back(CentredPill({.label = tr("Your family"), .onTap = [this] { toFamily(); }, .primary = true}));
    }
    if (p->creatorUrl) {
      rows.push_back(ui::Gap(20));
      // The callback holds a copy of the address, because a reload can replace the offer before
      // the pill is tapped.
      rows.push_back(CentredPill({.label = tr("Manage Patreon membership"),
                                  .onTap = [this, url = *p->creatorUrl] { base::spawn(open(url)); },
                                  .external = true}));
    }
  }
  // The viewer's own offers: gift months, the year nudge, the family offer.
  if (!_planOffers.giftMonths.empty()) {
    rows.push_back(ui::Gap(24));
    rows.push_back(ui::Keyed(ui::Key("gift-months"), ui::make<GiftMonthsCard>(_planOffers.giftMonths)));
  }
  if (_planOffers.year) {
    rows.push_back(ui::Gap(16));
    rows.push_back(
        ui::Keyed(ui::Key("year-nudge-line"), ui::make<YearNudgeLine>(*_planOffers.year, [this] { chooseYear(); })));
  }
  if (_planOffers.family) {
    rows.push_back(ui::Gap(16));
    rows.push_back(ui::Keyed(
        ui::Key("family-offer"),
        ui::make<FamilyOfferCard>([this] { switchMode(PremiumMode::family); }, [this] { dismissFamilyOffer(); })));
  }
  // The note compares the month plan's current price with its list price, so it needs a running
  // offer, a plan that has a list price, and a membership that can be extended; without the last,
  // the button it argues for would be missing.
  if (_offer && _offer->offer && m.extendable) {
    for (const auto& plan : _offer->plans)
      if (plan.code == "month" && plan.listEtbMinor) {
        rows.push_back(ui::Gap(20));
        rows.push_back(ui::Center(ui::ConstrainedBox(
            {.maxWidth = 384},
            OfferNote(tr("Keep it for less:"),
                      trf("{0} a month with Telebirr instead of {1}, until {2}.",
                          {etb(plan.etbMinor), etb(*plan.listEtbMinor), longDate(momentOf(_offer->offer->endsAt))}),
                      ui::TextAlign::center))));
        // One note is enough, so the search stops at the first month plan that has a list price.
        break;
      }
  }
  rows.push_back(ui::Gap(20));
  // Extending is the main action when it is possible. Gifting is offered to every member, and its
  // pill is not marked primary even when it stands first.
  if (m.extendable) {
    rows.push_back(CentredPill(
        {.label = tr("Extend Premium"), .onTap = [this] { switchMode(PremiumMode::extend); }, .primary = true}));
    rows.push_back(ui::Gap(10));
  }
  rows.push_back(CentredPill({.label = tr("Gift Premium"), .onTap = [this] { switchMode(PremiumMode::gift); }}));
  if (familyFromActive()) {
    rows.push_back(ui::Gap(10));
    rows.push_back(CentredPill({.label = tr("Family plan"), .onTap = [this] { switchMode(PremiumMode::family); }}));
  }
  if (!AppEdition::amharic) {
    rows.push_back(ui::Gap(20));
    rows.push_back(RequestTitleLink([this] { requestTitle(); }));
  }
  // The invitation to connect disappears once an account is linked. While a connection is
  // starting, the pill has an empty tap handler and shows itself busy, in step with the guard in
  // connectPatreon().
  if (!AppEdition::amharic && p && p->available && !p->linked) {
    rows.push_back(ui::Gap(28));
    rows.push_back(ui::Box(
        {.padding = {0, 20, 0, 0}, .decoration = {.border = {.top = {kWhite.withOpacity(0.10), 1}}}},
        ui::Column(
            {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
            {centred(tr("Paid on Patreon? Connect that account so it counts here."), prose(13, 0.55)), ui::Gap(12),
             CentredPill({.label = _connecting ? tr("Connecting…") : tr("Connect Patreon account"),
                          .onTap = _connecting ? std::function<void()>{} : [this] { base::spawn(connectPatreon()); },
                          .busy = _connecting,
                          .external = true})})));
  } else if (_linkSeen && p && p->linked) {
    // Shown only after the watcher saw the link appear during this visit, so a member who
    // connected long ago is not told again. Linked and active are separate: between the two, the
    // text says the membership is still being checked.
    rows.push_back(ui::Gap(28));
    rows.push_back(centred(p->active ? tr("Your Patreon membership is connected and confirmed.")
                                     : tr("Patreon is connected. Your membership is being checked now."),
                           prose(13, 1, c.ring, 1.5)));
  }
  return rows;
}

// Explains why there is no end date to move. Patreon is tested before lifetime, so a member with
// both is told about the renewal; the last line covers any other source.
ui::Refs PremiumScreenState::nothingToExtendRows(ui::Context&) {
  const PremiumMembership m = _offer ? _offer->membership : PremiumMembership{};
  std::string line;
  if (m.source == "patreon" || m.source == "both")
    line = tr("Your Premium is paid through Patreon, which renews it by itself. There is no date here to push out.");
  else if (m.lifetime)
    line = tr("Your Premium is lifetime. It never expires.");
  else if (m.source == "family")
    line = tr("Your Premium comes from a family plan.");
  else
    line = tr("Premium is already on for this account and has no end date.");
  return {
      ui::Gap(40),
      faceTitle(tr("Nothing to extend")),
      ui::Gap(6),
      faceLine(line),
      ui::Gap(20),
      CentredPill(
          {.label = tr("Gift Premium instead"), .onTap = [this] { switchMode(PremiumMode::gift); }, .primary = true})};
}

// Turns the refusal into a title, a reason and at most one button. The cases go from specific to
// general, so the Patreon branches must stay in this order: already on the family tier, able to
// switch, then neither.
ui::Refs PremiumScreenState::familyRefusedRows(ui::Context&) {
  std::optional<FamilyBuyRefusal> refusal;
  if (_familyView) refusal = _familyView->buyRefusal;
  const PatreonInfo* p = _offer ? &_offer->patreon : nullptr;
  const bool onPatreon = p && p->tier == "family";
  const auto owner = _familyView && _familyView->family ? firstName(_familyView->family->ownerName) : std::nullopt;
  std::optional<std::string> switchUrl, creator;
  // The Amharic edition leaves both addresses empty. A Patreon refusal there skips the switch
  // branch and ends in the general one, without a button.
  if (!AppEdition::amharic && p) {
    if (p->family) switchUrl = p->family->url;
    creator = p->creatorUrl;
  }
  std::string title;
  std::optional<std::string> line;
  ui::Ref button = nullptr;
  const auto yourFamily = [this] {
    return CentredPill({.label = tr("Your family"), .onTap = [this] { toFamily(); }, .primary = true});
  };
  // Comparing an empty optional with a value is false, so without a family answer every test here
  // fails and the face says that family plans are not on sale.
  if (refusal == FamilyBuyRefusal::inOtherFamily) {
    title = owner ? trf("You’re in {0}’s family", {*owner}) : tr("You’re in another family");
    line = tr("Leave it first to start a family of your own.");
    button = yourFamily();
  } else if (refusal == FamilyBuyRefusal::patreon && onPatreon) {
    title = tr("Your family is on Patreon"), line = tr("Your Patreon Family Plan pays for it and renews it."),
    button = yourFamily();
  } else if (refusal == FamilyBuyRefusal::patreon && switchUrl) {
    // The button's callback copies the address out of the optional, as this local is gone by the
    // time of the tap.
    title = tr("Your Premium is on Patreon"),
    line = tr("Switch to the Family Plan on Patreon to share it with 4 others.");
    button = CentredPill({.label = tr("Switch on Patreon"),
                          .onTap = [this, u = *switchUrl] { base::spawn(open(u)); },
                          .primary = true,
                          .external = true});
  } else if (refusal == FamilyBuyRefusal::patreon) {
    title = tr("Your Premium is on Patreon"),
    line = tr("A family plan can’t be added to Premium paid through Patreon.");
    if (creator)
      button = CentredPill({.label = tr("Manage on Patreon"),
                            .onTap = [this, u = *creator] { base::spawn(open(u)); },
                            .external = true});
  } else {
    // Reached with no refusal at hand or with one that has no wording above. No reason line is
    // set, and the button leads back to the ordinary purchase, so the viewer is not left at a dead
    // end.
    title = tr("Family plans aren’t on sale right now");
    button =
        CentredPill({.label = tr("See Premium"), .onTap = [this] { switchMode(PremiumMode::buy); }, .primary = true});
  }
  ui::Refs rows = faceTop(icons::people);
  rows.push_back(faceTitle(title));
  if (refusal && line) {
    rows.push_back(ui::Gap(6));
    rows.push_back(faceLine(*line));
  }
  // The button stays null when a Patreon member has no creator page to manage; the gap is then
  // dropped with it.
  if (button) {
    rows.push_back(ui::Gap(20));
    rows.push_back(button);
  }
  return rows;
}

// The outcome was recorded right after payment, so a first purchase and a renewal are worded
// differently. If none is recorded, the default outcome is used.
ui::Refs PremiumScreenState::familyPaidRows(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  const FamilyOutcome o = _familyOutcome.value_or(FamilyOutcome{});
  std::string line = o.renewed ? tr("Everyone in your family keeps Premium.")
                               : tr("Invite up to four people. Each gets Premium on their own account.");
  // The date sentence goes in front and the other follows after a space. When the reload brought
  // no fresh date, the second sentence stands alone.
  if (o.until) line = trf("It runs until {0}.", {longDate(momentOf(*o.until))}) + " " + line;
  ui::Refs rows = faceTop(icons::people);
  rows.push_back(centred(tr("PAYMENT CONFIRMED"), prose(11.5, 1, c.ring, {}, 600, 1.6)));
  rows.push_back(ui::Gap(6));
  rows.push_back(faceTitle(o.renewed ? tr("Your family plan is renewed") : tr("Your family plan is on")));
  rows.push_back(ui::Gap(6));
  rows.push_back(faceLine(line));
  rows.push_back(ui::Gap(20));
  // Both labels lead to the same family screen; after a first purchase the wording points to
  // inviting people, since that is the next step.
  rows.push_back(CentredPill({.label = o.renewed ? tr("Your family") : tr("Invite your family"),
                              .onTap = [this] { toFamily(); },
                              .primary = true}));
  rows.push_back(ui::Gap(10));
  rows.push_back(CentredPill({.label = tr("Done"), .onTap = [&cx] { ui::Navigator::of(cx).maybePop(); }}));
  return rows;
}

}  // namespace bl
