/*
 * Shows why the film is waiting and offers ways to bring in a friend or get Premium.
 * waitingCardFor turns a session into plain options, and the card draws from those options plus
 * two things of its own: whether an invite was tapped and a price loaded later. The build picks a
 * full or a compact layout, and both share the buttons, the next-step line and the Premium offer.
 * Every invite button goes through _invited, which updates the card and reports the channel before
 * the sharing helper runs.
 */
#include "features/watch_party/widgets/party_waiting_card.h"

#include <algorithm>

#include "base/async/alive.h"
#include "core/edition.h"
#include "core/i18n/tr.h"
#include "core/links.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "features/player/launch/launch_services.h"
#include "features/watch_party/data/party_launch.h"
#include "features/watch_party/sheets/party_invite_sheet.h"
#include "features/watch_party/sheets/party_limit_sheets.h"
#include "features/watch_party/sheets/party_round_button.h"
#include "features/watch_party/widgets/party_icons.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl::party {
namespace {

constexpr ui::Color kRose(0xffF43F5E);
constexpr ui::Color kAmber(0xffFBBF24);
constexpr ui::Color kTelegram(0xff229ED9);
constexpr ui::Color kWhatsApp(0xff25D366);
constexpr ui::Color kGreenDot(0xff34D399);
constexpr ui::Color kGreenText(0xff6EE7B7);

ui::Ref words(std::string s, ui::TextStyle style, ui::TextAlign align = ui::TextAlign::start) {
  return ui::Text(std::move(s), {.style = std::move(style), .align = align});
}

class CardState : public ui::State<PartyWaitingCard> {
 public:
  void initState() override {
    // Asked once, only where a price can show: the full form for a viewer without Premium.
    if (view().options.premium || view().options.compact) return;
    // Runs in the background, so the card appears at once without a price and gains the price line
    // if a promo arrives.
    base::spawn(_loadPromo());
  }

  ui::Ref build(ui::Context& cx) override {
    const PartyWaitingCardOptions& o = view().options;
    const ui::TextStyle head = AppTypography::body(15, {.color = ui::Color::white, .weight = 600});
    // The shared connection takes precedence over the head count: with sameNetwork set, the needed
    // number is not mentioned, as more people on that connection would not help.
    const std::string header = o.sameNetwork ? tr("You're on the same connection") : tr("Waiting for a friend to join");
    const std::string detail =
        o.sameNetwork ? tr("Without Premium, accounts on one internet connection count as one person, so the party "
                           "waits for a friend from somewhere else.")
                      : trf("Without Premium, the film plays when at least {0} of you are here. Share the party link "
                            "to bring someone in.",
                            {std::to_string(o.need)});
    const ui::TextStyle detailStyle = AppTypography::prose(ui::Color::white.withOpacity(0.72), 13);
    ui::Ref body =
        o.compact ? _compact(cx, header, head, detail, detailStyle) : _full(cx, header, head, detail, detailStyle);
    return ui::Box({.decoration = {.color = ui::Color::black.withOpacity(0.72),
                                   .radius = 16,
                                   .border = ui::Border::all(ui::Color::white.withOpacity(0.12))}},
                   body);
  }

 private:
  // The roomy layout: centred text, all four invite buttons in a row that wraps when narrow, then
  // the optional next-step line and Premium box. The width stops growing at 420.
  ui::Ref _full(ui::Context& cx, const std::string& header, const ui::TextStyle& head, const std::string& detail,
                const ui::TextStyle& detailStyle) {
    const PartyWaitingCardOptions& o = view().options;
    ui::Refs column = {words(header, head, ui::TextAlign::center), ui::Gap(6),
                       words(detail, detailStyle, ui::TextAlign::center), ui::Gap(14),
                       ui::Wrap({.spacing = 8,
                                 .runSpacing = 8,
                                 .alignment = ui::WrapAlignment::center,
                                 .crossAxis = ui::CrossAxisAlignment::center},
                                {_inviteButton(cx, false), _copyButton(false),
                                 PartyRoundButton({.label = tr("Send the invite on Telegram"),
                                                   .icon = PartyIcons::share,
                                                   .fill = kTelegram,
                                                   .onTap = [this] { _send("telegram"); },
                                                   .key = ui::Key("invite-telegram")}),
                                 PartyRoundButton({.label = tr("Send the invite on WhatsApp"),
                                                   .icon = PartyIcons::whatsapp,
                                                   .fill = kWhatsApp,
                                                   .onTap = [this] { _send("whatsapp"); },
                                                   .key = ui::Key("invite-whatsapp")})})};
    // _next returns null when there is nothing to say; testing it here keeps the gap from being
    // added without its line.
    if (ui::Ref next = _next()) column.insert(column.end(), {ui::Gap(10), next});
    if (!o.premium) column.insert(column.end(), {ui::Gap(14), _premiumLine(false)});
    return ui::ConstrainedBox(ui::Constraints{.maxWidth = 420},
                              ui::Padding({.left = 16, .top = 14, .right = 16, .bottom = 14},
                                          ui::Column({.mainAxisSize = ui::MainAxisSize::min}, std::move(column))));
  }

  // The low, wide layout: the invite and copy buttons share the header's row, and the Telegram and
  // WhatsApp buttons are left out. The right padding is only 8 so the buttons sit near the edge;
  // the detail text adds 10 of its own.
  ui::Ref _compact(ui::Context& cx, const std::string& header, const ui::TextStyle& head, const std::string& detail,
                   const ui::TextStyle& detailStyle) {
    const PartyWaitingCardOptions& o = view().options;
    ui::Refs column = {
        ui::Row({ui::Expanded(words(header, head)), _inviteButton(cx, true), ui::Gap(6), _copyButton(true)}),
        ui::Padding({.right = 10}, words(detail, detailStyle))};
    if (ui::Ref next = _next()) column.insert(column.end(), {ui::Gap(6), next});
    if (!o.premium) column.insert(column.end(), {ui::Gap(4), _premiumLine(true)});
    return ui::ConstrainedBox(
        ui::Constraints{.maxWidth = 680},
        ui::Padding({.left = 16, .top = 8, .right = 8, .bottom = 10},
                    ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                               std::move(column))));
  }

  ui::Ref _inviteButton(ui::Context&, bool dense) {
    ui::Ref pill =
        ui::Box({.height = dense ? 32.0 : 40.0,
                 .padding = ui::Insets::symmetric(dense ? 12 : 16, 0),
                 .decoration = {.color = kRose, .radius = 999},
                 .alignment = ui::Alignment::center},
                ui::Row({.mainAxisSize = ui::MainAxisSize::min},
                        {AppIcon(PartyIcons::share, {.size = 15, .stroke = 2, .color = ui::Color::white}), ui::Gap(8),
                         ui::Text(tr("Invite a friend"),
                                  {.style = AppTypography::body(13.5, {.color = ui::Color::white, .weight = 600}),
                                   .maxLines = 1})}));
    // Both layouts use the same key for this button, which works because a build makes only one of
    // them.
    return Tactile({.onTap = [this] { _share(); }, .scale = 0.97, .semanticLabel = tr("Invite a friend")}, pill,
                   ui::Key("invite-share"));
  }

  ui::Ref _copyButton(bool compact) {
    return PartyRoundButton({.label = tr("Copy the invite link"),
                             .icon = PartyIcons::copy,
                             .fill = ui::Color::white.withOpacity(0.12),
                             .onTap = [this] { _copy(); },
                             .compact = compact,
                             .key = ui::Key("invite-copy")});
  }

  // Picks the line under the buttons, or null for none. It is rebuilt after an invite tap, since
  // _invitedFlag is one of its inputs.
  ui::Ref _next() {
    const PartyWaitingCardOptions& o = view().options;
    std::optional<std::string> line = waitingNextLine(o.looking, o.isHost, _invitedFlag, o.item);
    if (!line) return nullptr;
    // Asks lookingLine again only to choose the style. waitingNextLine puts that line first, so a
    // result here means the text is the looking line, and it gets the green dot; otherwise it is
    // the muted "Sent" text.
    if (lookingLine(o.looking, o.isHost))
      return ui::Row(
          {.mainAxis = ui::MainAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
          {ui::Box({.width = 8, .height = 8, .decoration = {.color = kGreenDot, .shape = ui::Shape::circle}}),
           ui::Gap(8), ui::Flexible(words(*line, AppTypography::body(13, {.color = kGreenText, .weight = 600})))});
    return words(*line, AppTypography::prose(ui::Color::white.withOpacity(0.55), 12.5), ui::TextAlign::center);
  }

  // The compact form is one row without a price; the full form is a box with a sentence, the price
  // once loaded, and a button. Hosts are told their own wait would end, guests that they could
  // host a party themselves.
  ui::Ref _premiumLine(bool compact) {
    const PartyWaitingCardOptions& o = view().options;
    auto get = [this] { _premium(); };
    if (compact) {
      return ui::Row(
          {AppIcon(PartyIcons::crown, {.size = 15, .color = kAmber}), ui::Gap(6),
           ui::Flexible(words(o.isHost ? tr("No waiting with Premium") : tr("Host your own with Premium"),
                              AppTypography::body(12.5, {.color = ui::Color::white.withOpacity(0.75)}))),
           Tactile({.onTap = get, .semanticLabel = tr("Get Premium")},
                   ui::Padding({.left = 8, .top = 4, .right = 8, .bottom = 4},
                               words(tr("Get Premium"), AppTypography::body(12.5, {.color = kAmber, .weight = 700}))),
                   ui::Key("waiting-premium"))});
    }
    // Absent limits become default ones, and if those yield no perks the sentence falls back to
    // "any title", so it never ends in an empty list.
    const std::string perks = premiumPerks(o.limits.value_or(PartyLimits{})).value_or(tr("any title"));
    const std::string lead = o.isHost ? tr("No waiting with Premium.") : tr("Host your own with Premium.");
    const std::string rest = o.isHost ? trf("Your parties start the moment you press play, with {0}.", {perks})
                                      : trf("Parties start the moment you press play, with {0}.", {perks});
    ui::Ref sentence = ui::RichText(ui::TextSpan{
        .children = {
            ui::TextSpan{.text = lead + " ", .style = AppTypography::prose(ui::Color::white, 13, {.weight = 700})},
            ui::TextSpan{.text = rest, .style = AppTypography::prose(ui::Color::white.withOpacity(0.85), 13)}}});
    ui::Ref button = Tactile(
        {.onTap = get, .scale = 0.97, .semanticLabel = tr("Get Premium")},
        ui::Box({.height = 30,
                 .padding = ui::Insets::symmetric(12, 0),
                 .decoration = {.color = kAmber, .radius = 999},
                 .alignment = ui::Alignment::center},
                words(tr("Get Premium"), AppTypography::body(12.5, {.color = ui::Color::black, .weight = 700}))),
        ui::Key("waiting-premium"));
    ui::Refs texts = {sentence};
    // The promo is empty until _loadPromo finishes and stays empty if there is none; the box is
    // complete without it.
    if (_promo) texts.insert(texts.end(), {ui::Gap(4), promoPriceLine(*_promo)});
    texts.insert(texts.end(), {ui::Gap(8), button});
    return ui::Box({.padding = ui::Insets::all(12),
                    .decoration = {.color = kAmber.withOpacity(0.10),
                                   .radius = 14,
                                   .border = ui::Border::all(kAmber.withOpacity(0.25))}},
                   ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
                           {AppIcon(PartyIcons::crown, {.size = 18, .color = kAmber}), ui::Gap(10),
                            ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(texts)))}));
  }

  // The guard is taken before the wait because the card may be closed during it. Afterwards the
  // guard must be tested first: mounted() and setState use this object, which may no longer exist.
  base::Task<> _loadPromo() {
    auto alive = _alive.guard();
    auto loading = LaunchHooks::promo();
    std::optional<LaunchPromo> promo = co_await loading;
    if (alive && mounted() && promo) setState([&] { _promo = std::move(promo); });
  }

  // Marks the card as invited and then reports the channel, if anyone listens. The flag records
  // the tap and not the outcome, so it is set even when the viewer backs out of sharing.
  void _invited(const std::string& channel) {
    setState([&] { _invitedFlag = true; });
    if (view().options.onInvite) view().options.onInvite(channel);
  }

  void _share() {
    _invited("share");
    sharePartyInvite(context(), view().options.code, view().options.item);
  }

  void _copy() {
    _invited("copy");
    copyPartyInvite(context(), view().options.code);
  }

  // Unlike share and copy, this hands over the alive guard as well, so that the helper can tell
  // whether the card still exists.
  void _send(const std::string& channel) {
    _invited(channel);
    sendPartyInvite(context(), _alive.guard(), channel, view().options.code, view().options.item);
  }

  // Reports the tap before opening the Premium flow. That flow runs as its own task and gets the
  // guard along with the context, because it can outlast the card.
  void _premium() {
    if (view().options.onPremium) view().options.onPremium();
    base::spawn(LaunchHooks::openPremium(LaunchView(&context(), _alive.guard()), PremiumUnlock{}));
  }

  // Nothing sets this back to false, so the "Sent" line lasts as long as this state object.
  bool _invitedFlag = false;
  std::optional<LaunchPromo> _promo;
  // Declared last and therefore destroyed first, before the fields that a resumed task would
  // touch.
  base::AliveFlag _alive;
};

}  // namespace

// Cuts the translated sentence into the text before the price, the price, and the text after it,
// so the price can have its own style. With perDay "5 ETB" the sentence "5 ETB a day in Ethiopia"
// gives the flag and a space, then "5 ETB", then " a day in Ethiopia" followed by the payment
// methods.
PromoLine promoLineOf(const LaunchPromo& promo) {
  // A daily price wins over the plain one, and the sentence below then says "a day" instead of "a
  // month".
  std::string price = promo.perDay.value_or(promo.price);
  if (AppEdition::amharic) {
    // Replaces the four characters of " ETB", space included, so "5 ETB" becomes "5 ብር". This must
    // come before the sentence is built, or the search for the price would not match.
    if (const std::size_t at = price.find(" ETB"); at != std::string::npos) price.replace(at, 4, " ብር");
  }
  const std::string sentence = promo.perDay ? trf("{0} a day in {1}", {price, tr(promo.country)})
                                            : trf("{0} a month in {1}", {price, tr(promo.country)});
  // The price is searched for in the finished sentence because a translation may place it
  // anywhere, not just at the start.
  const std::size_t at = sentence.find(price);
  PromoLine line{.price = price};
  line.before = promo.flag + " " + sentence.substr(0, at == std::string::npos ? 0 : at);
  line.after = (at == std::string::npos ? sentence : sentence.substr(at + price.size())) + " · " + promo.methods;
  // If the price is not found, the whole sentence already sits in the last part; clearing the
  // price keeps it from appearing twice.
  if (at == std::string::npos) line.price.clear();
  return line;
}

// Joins the three parts again as one flowing text, with only the price highlighted. An empty price
// simply adds nothing.
ui::Ref promoPriceLine(const LaunchPromo& promo) {
  const PromoLine line = promoLineOf(promo);
  const ui::TextStyle rest = AppTypography::prose(ui::Color::white.withOpacity(0.55), 12);
  return ui::RichText(
      ui::TextSpan{.children = {ui::TextSpan{.text = line.before, .style = rest},
                                ui::TextSpan{.text = line.price,
                                             .style = AppTypography::prose(ui::Color(0xffFDE68A), 12, {.weight = 600})},
                                ui::TextSpan{.text = line.after, .style = rest}}});
}

// News of people looking outranks the "Sent" text, for hosts and guests alike. The "Sent" text is
// for a host who has tapped an invite; a guest gets no line after inviting.
std::optional<std::string> waitingNextLine(std::int64_t looking, bool isHost, bool invited, const PartyItem& item) {
  if (std::optional<std::string> l = lookingLine(looking, isHost)) return l;
  if (!invited || !isHost) return std::nullopt;
  return item.episode ? tr("Sent. The moment they join, the episode starts for both of you.")
                      : tr("Sent. The moment they join, the film starts for both of you.");
}

std::unique_ptr<ui::StateBase> PartyWaitingCard::createState() const { return std::make_unique<CardState>(); }

// Copies what the card needs at this moment, so the caller must build new options when the session
// changes. The two callbacks hold a plain pointer to the session, which must therefore outlive any
// card using them.
PartyWaitingCardOptions waitingCardFor(PartySession& session, bool compact) {
  const auto& state = session.state();
  // Without a state or its rules this falls back to 1, and the maximum below raises it: 1 becomes
  // a need of 2, while 3 stays 3. The card thus never asks for fewer than two people.
  const std::int64_t minPresent = state && state->rules ? state->rules->minPresent : 1;
  PartySession* s = &session;
  return {.code = session.code,
          .item = state ? state->item : PartyItem{},
          .need = std::max<std::int64_t>(2, minPresent),
          .isHost = session.isHost(),
          .premium = partyPremium(session),
          .looking = session.looking(),
          .sameNetwork = state && state->sameNetwork,
          .compact = compact,
          .onInvite =
              [s](const std::string& who) {
                // "who" carries the channel given to _invited: share, copy, telegram or whatsapp.
                s->log("click", "invite", base::Json{{"who", who}, {"waiting", true}});
              },
          .onPremium =
              [s] {
                s->log("click", "premium", base::Json{{"from", "waiting_room"}});
              }};
}

}  // namespace bl::party
