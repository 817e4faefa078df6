/*
 * Draws the card for giving Premium away and runs its two actions. build() stacks a heading, the
 * gift links panel and the e-mail form, and outside the Amharic edition adds a Patreon note. Taps
 * on links go through open(), which hands the address to openLinkOrSay; the form goes through
 * proceed(), which looks the account up and then opens the Premium screen in gift mode. _busy and
 * _problem carry the state of that attempt back into form(). Both coroutines take an alive guard
 * before their first await, since the card can go away while they wait.
 */
#include "features/premium/widgets/gift_premium_card.h"

#include <optional>

#include "base/async/alive.h"
#include "core/edition.h"
#include "core/i18n/tr.h"
#include "core/links.h"
#include "core/service_host.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/settings_kit.h"
#include "core/widgets/tactile.h"
#include "core/widgets/view_link_messenger.h"
#include "features/premium/data/payment_rules.h"
#include "features/premium/data/payments_api.h"
#include "features/premium/premium_parts.h"
#include "features/premium/premium_screen.h"
#include "features/shell/desktop_shell.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

using premium::PillButton;

class GiftPremiumCardState : public ui::State<GiftPremiumCard> {
 public:
  ui::Ref build(ui::Context& cx) override;

 private:
  // Serves both the button and the Enter key. The field keeps its submit handler during a lookup,
  // so the _busy test is what stops Enter from starting a second one. A blank address ends here
  // without a message.
  base::Task<> proceed() {
    const std::string email = trimText(_email.text());
    if (email.empty() || _busy) co_return;
    auto alive = _alive.guard();
    // The last refusal is cleared together with setting _busy, so the old red line is gone while
    // the new lookup runs.
    setState([&] {
      _busy = true;
      _problem.reset();
    });
    // Null means success. A throw from the lookup or from openPremium is kept here, so both
    // outcomes share the check and the reset of _busy below.
    std::exception_ptr failure;
    try {
      GiftRecipient to = co_await confirmGiftRecipient(email);
      // alive has to be tested first: mounted() is a call on this object, which may have been
      // destroyed during the await.
      if (!alive || !mounted()) co_return;
      // Reached once the lookup has succeeded. A refused address skips this line and stays in the
      // field to be corrected.
      _email.setText("");
      OpenPremium o{.mode = PremiumMode::gift, .giftTo = std::move(to)};
      co_await openPremium(context(), std::move(o));
    } catch (...) {
      failure = std::current_exception();
    }
    if (!alive || !mounted()) co_return;
    setState([&] {
      if (failure) _problem = giftRefusalLine(failure);
      _busy = false;
    });
  }
  // The strings are taken by value because the coroutine is spawned and outlives the tap handler
  // that built them.
  base::Task<> open(std::string url, std::string place) {
    auto alive = _alive.guard();
    ViewLinkMessenger messenger(&context(), alive);
    auto opening = openLinkOrSay(&messenger, std::move(url), std::move(place));
    // The messenger lives in this coroutine's frame and is passed on by pointer, so the await also
    // keeps it in existence until the opening ends.
    co_await opening;
  }
  ui::Ref linksRow(ui::Context& cx);
  ui::Ref form(ui::Context& cx);

  ui::TextEditingController _email;
  bool _busy = false;
  // The refusal text of the last attempt, already worded for the viewer; empty when there is
  // nothing to report.
  std::optional<std::string> _problem;
  base::AliveFlag _alive;
};

ui::Ref GiftPremiumCardState::linksRow(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  // These words stand as written, in every edition.
  return ui::Box(
      {.padding = ui::Insets::all(14),
       .decoration = {.color = c.ring.withOpacity(0.06),
                      .radius = 14,
                      .border = ui::Border::all(c.ring.withOpacity(0.25), 1)}},
      ui::Column(
          {.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
          {ui::Text("Gift links", {.style = AppTypography::body(14, {.color = c.text, .weight = 700})}), ui::Gap(4),
           ui::Text("Buy one or several and send them anywhere. Each one carries 5% bonus days. You buy them on "
                    "the website.",
                    {.style = AppTypography::body(12.5, {.color = c.mutedText, .height = 1.4})}),
           ui::Gap(12),
           PillButton({.label = "Buy gift links",
                       .onTap = [this] { base::spawn(open(GiftPremiumCard::giftLinksUrl(), "the website")); },
                       .primary = true,
                       .icon = &premium::icons::gift})}));
}

ui::Ref GiftPremiumCardState::form(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs rows = {SettingsField({.controller = &_email,
                                  .hint = tr("Their Brisalune email"),
                                  .keyboardType = SettingsKeyboard::email,
                                  .onSubmitted = [this](const std::string&) { base::spawn(proceed()); }},
                                 ui::Key("gift-email"))};
  if (_problem) {
    rows.push_back(ui::Gap(6));
    rows.push_back(ui::Text(*_problem, {.style = AppTypography::body(12.5, {.color = c.danger, .height = 1.4})}));
  }
  rows.push_back(ui::Gap(10));
  // Without an action the pill draws itself faint and does not react.
  rows.push_back(PillButton({.label = _busy ? tr("Checking…") : tr("Continue"),
                             .onTap = _busy ? std::function<void()>{} : [this] { base::spawn(proceed()); },
                             .primary = true}));
  ui::Ref column = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                              std::move(rows));
  // In the desktop shell the form stops at 420 wide and keeps to the left; elsewhere it takes the
  // full width of the card.
  if (!DesktopShell::of(cx)) return column;
  return ui::Align({.alignment = ui::Alignment::centerLeft}, ui::ConstrainedBox({.maxWidth = 420}, column));
}

ui::Ref GiftPremiumCardState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  ui::Ref head =
      ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
              {ui::Box({.width = 40,
                        .height = 40,
                        .decoration = {.color = c.ring.withOpacity(0.14), .radius = 12},
                        .alignment = ui::Alignment::center},
                       AppIcon(premium::icons::gift, {.size = 20, .color = c.ring})),
               ui::Gap(12),
               ui::Expanded(ui::Column(
                   {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                   {ui::Text(tr("Gift Premium"), {.style = AppTypography::head(16, {.color = c.text, .weight = 700})}),
                    ui::Text(tr("Send Premium as a link, or straight to a friend's account by email."),
                             {.style = AppTypography::body(12.5, {.color = c.mutedText})})}))});
  ui::Refs rows = {
      head,
      ui::Gap(14),
      linksRow(cx),
      ui::Gap(16),
      ui::Text("OR SEND TO AN EMAIL",
               {.style = AppTypography::body(11, {.color = c.mutedText, .letterSpacing = 1.2, .weight = 700})}),
      ui::Gap(8),
      form(cx)};
  if (!AppEdition::amharic) {
    // One string serves as both the visible text and the spoken label, so the two cannot drift
    // apart.
    const std::string note =
        tr("You choose the length and how to pay next: Telebirr, UPI or crypto. Prefer card or PayPal? Gift a Patreon "
           "membership.");
    rows.push_back(ui::Gap(12));
    rows.push_back(Tactile(
        {.onTap = [this] { base::spawn(open(patreonGiftUrl(std::nullopt), tr("Patreon"))); }, .semanticLabel = note},
        ui::Text(note, {.style = AppTypography::body(12.5, {.color = c.mutedText, .height = 1.4})}),
        ui::Key("gift-patreon")));
  }
  return ui::Box({.padding = ui::Insets::all(16),
                  .decoration = {.color = c.card, .radius = 16, .border = ui::Border::all(c.line, 1)}},
                 ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                            std::move(rows)));
}

}  // namespace

std::string GiftPremiumCard::giftLinksUrl() { return siteRoot() + "/premium/gift-links?app=linux"; }

std::unique_ptr<ui::StateBase> GiftPremiumCard::createState() const { return std::make_unique<GiftPremiumCardState>(); }

}  // namespace bl
