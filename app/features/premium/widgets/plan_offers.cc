/*
 * Builds the personal offer cards and keeps their small local states: a chosen reason, a copied
 * link, the loaded gift months. The views carry the data and callbacks, while the state classes
 * here draw them with the shared OfferChip, Card and Lines. Taps either run a callback of the
 * owner or spawn a task that reports to the service. Tasks that touch their state after waiting
 * hold an alive guard, since the card may be gone by then. The text functions at the end depend
 * just on their arguments and the translations, and the gift cards take their wording from them.
 */
#include "features/premium/widgets/plan_offers.h"

#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/clock.h"
#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/desktop_selectable.h"
#include "core/widgets/tactile.h"
#include "platform/clipboard/clipboard.h"
#include "platform/share/share.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

using AppIcons::detail::circle;
using AppIcons::detail::path;

const IconData kGift = {path("M20 12V21H4V12"), path("M2 7H22V12H2Z"), path("M12 21V7"),
                        path("M12 7H7.5A2.5 2.5 0 1 1 7.5 2C11 2 12 7 12 7Z"),
                        path("M12 7H16.5A2.5 2.5 0 1 0 16.5 2C13 2 12 7 12 7Z")};
const IconData kPeople = {path("M16 21V19C16 16.8 14.2 15 12 15H6C3.8 15 2 16.8 2 19V21"), circle("9", "7", "4"),
                          path("M22 21V19C22 17.1 20.7 15.6 19 15.1"),
                          path("M16 3.1C17.7 3.6 19 5.2 19 7C19 8.8 17.7 10.4 16 10.9")};
const IconData kCopy = {
    path("M9 9H19C19.6 9 20 9.4 20 10V20C20 20.6 19.6 21 19 21H9C8.4 21 8 20.6 8 20V10C8 9.4 8.4 9 9 9Z"),
    path("M5 15H4.5C3.7 15 3 14.3 3 13.5V4.5C3 3.7 3.7 3 4.5 3H13.5C14.3 3 15 3.7 15 4.5V5")};
const IconData kShare = {circle("18", "5", "3"), circle("6", "12", "3"), circle("18", "19", "3"),
                         path("M8.6 13.5L15.4 17.5"), path("M15.4 6.5L8.6 10.5")};

struct ChipArgs {
  std::string label;
  // Absent: drawn faint and does not react.
  std::function<void()> onTap;
  // Not owned. OfferChip reads through it while building, so it must point at something that lives
  // that long, such as the constants above.
  const IconData* icon = nullptr;
  bool primary = false;
};

// The pill the offer cards share.
ui::Ref OfferChip(ui::Context& cx, ChipArgs a, ui::Key key = {}) {
  const AppColors& c = AppColors::of(cx);
  // The text and the icon share this colour, so a primary chip has both in the accent colour,
  // along with its border and faint fill.
  const ui::Color fg = a.primary ? c.ring : c.text;
  ui::Refs parts;
  if (a.icon) {
    parts.push_back(AppIcon(*a.icon, {.size = 15, .color = fg}));
    parts.push_back(ui::Gap(6));
  }
  parts.push_back(ui::Flexible(ui::Text(a.label, {.style = AppTypography::body(13, {.color = fg, .weight = 600})})));
  ui::Ref pill = ui::ConstrainedBox(
      {.minHeight = 38},
      ui::Box({.padding = ui::Insets::symmetric(14, 8),
               .decoration = {.color = a.primary ? c.ring.withOpacity(0.12) : ui::Color(0x00000000),
                              .radius = 999,
                              .border = ui::Border::all(a.primary ? c.ring : c.line, 1)}},
              ui::Row({.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
                      std::move(parts))));
  // An empty handler turns the chip into a disabled button for semantics. The pill itself is
  // excluded there so that its label isn't announced a second time. The key is used by the
  // tappable form below.
  if (!a.onTap)
    return ui::Semantics({.label = a.label, .role = ui::SemanticsRole::button, .flags = {.enabled = false}},
                         ui::Opacity(0.55, ui::ExcludeSemantics(pill)));
  return Tactile({.onTap = std::move(a.onTap), .semanticLabel = a.label}, pill, std::move(key));
}

ui::Ref Card(ui::Context& cx, ui::Ref child) {
  const AppColors& c = AppColors::of(cx);
  return ui::Box({.padding = ui::Insets::all(16),
                  .decoration = {.color = c.card, .radius = 16, .border = ui::Border::all(c.line, 1)}},
                 std::move(child));
}

// A stretched column as tall as its rows.
ui::Ref Lines(ui::Refs children) {
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                    std::move(children));
}

// ---- the unpaid question

class UnpaidWhyCardState : public ui::State<UnpaidWhyCard> {
 public:
  // Shows one of two faces: the question with its reason chips until _chosen is set, then the
  // reply to that reason. Nothing resets _chosen, so a state that has been answered stays on the
  // reply.
  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    ui::Refs rows;
    if (!_chosen) {
      rows.push_back(ui::Text(trf("Didn't finish paying for {0}? What stopped you?", {view().ask.planName}),
                              {.style = AppTypography::body(14, {.color = c.text, .weight = 700})}));
      ui::Refs chips;
      for (const auto& r : view().ask.reasons)
        chips.push_back(
            OfferChip(cx, {.label = r.label, .onTap = [this, key = r.reason] { base::spawn(answer(key)); }}));
      rows.push_back(ui::Gap(12));
      rows.push_back(ui::Wrap({.spacing = 8, .runSpacing = 8}, std::move(chips)));
    } else {
      rows.push_back(ui::Text(unpaidReply(*_chosen), {.style = AppTypography::body(14, {.color = c.text})}));
      // These two reasons suggest a problem that support can help with; the others get the reply
      // alone.
      if (*_chosen == "payment" || *_chosen == "other") {
        rows.push_back(ui::Gap(12));
        rows.push_back(ui::Align(
            {.alignment = ui::Alignment::centerLeft},
            OfferChip(cx, {.label = tr("Contact support"), .onTap = [this] { view().onSupport(); }, .primary = true})));
      }
    }
    // The handler reads _chosen when tapped, not when built, so the owner hears the state at that
    // moment. The card doesn't hide itself; taking it away is up to the owner.
    ui::Ref close = Tactile({.onTap = [this] { view().onClose(_chosen.has_value()); }, .semanticLabel = tr("Close")},
                            ui::Box({.width = 28, .height = 28, .alignment = ui::Alignment::center},
                                    AppIcon(AppIcons::close, {.size = 16, .color = c.mutedText})),
                            ui::Key("unpaid-close"));
    return Card(cx, ui::Row({.crossAxis = ui::CrossAxisAlignment::start},
                            {ui::Expanded(Lines(std::move(rows))), ui::Gap(8), close}));
  }

 private:
  // Records the reason and shows the reply at once, then sends it. The reason is taken by value so
  // that it lives in the coroutine's frame across the wait, after the handler that passed it has
  // returned.
  base::Task<> answer(std::string reason) {
    // Stops a second tap that arrives before the rebuild has removed the chips, so one order isn't
    // answered twice at the same time.
    if (_sending) co_return;
    // Taken before the wait, while the state surely exists. Afterwards the guard is tested first,
    // because mounted() itself reads this object and may not be called once it is destroyed.
    auto alive = _alive.guard();
    setState([&] {
      _chosen = reason;
      _sending = true;
    });
    try {
      // A failure is swallowed here so that the code below still runs and clears _sending.
      co_await answerUnpaidWhy(view().ask.orderId, reason);
    } catch (...) {
      // The answered face stays whatever the service said.
    }
    if (alive && mounted()) setState([&] { _sending = false; });
  }

  std::optional<std::string> _chosen;
  bool _sending = false;
  base::AliveFlag _alive;
};

// ---- the year nudge and the family offer

class YearNudgeLineState : public ui::State<YearNudgeLine> {
 public:
  // Spawned rather than awaited, so the first build doesn't wait for the service. Being in
  // initState, it isn't repeated by rebuilds.
  void initState() override { base::spawn(notePlanOffer("year", "seen")); }
  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    // The two sentences are kept apart because the second is drawn bolder and in the accent
    // colour. The semantic label joins them again, so that the line is spoken as one.
    const std::string first = trf("You've paid monthly {0} times in a row.", {view().nudge.monthsInARow});
    const std::string second = trf("The year saves {0}.", {view().nudge.label});
    ui::Ref text = ui::RichText(
        {.style = AppTypography::body(13.5, {.color = c.text}),
         .children = {{.text = first + " "}, {.text = second, .style = {.weight = 800, .color = c.ring}}}});
    return Tactile({.onTap =
                        [this] {
                          // The event is spawned before the callback runs, as the callback may
                          // lead away from this view.
                          base::spawn(notePlanOffer("year", "tap"));
                          view().onTap();
                        },
                    .semanticLabel = first + " " + second},
                   ui::Box({.padding = ui::Insets::symmetric(14, 12),
                            .decoration = {.color = c.ring.withOpacity(0.08),
                                           .radius = 14,
                                           .border = ui::Border::all(c.ring.withOpacity(0.3), 1)}},
                           ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                                   {ui::Expanded(text), ui::Gap(8),
                                    AppIcon(AppIcons::chevronRight, {.size = 16, .color = c.ring})})),
                   ui::Key("year-nudge"));
  }
};

// Holds no state of its own: both buttons note their event and then call the owner, which decides
// whether the card stays. The event names "seen", "dismiss" and "tap" go to the service under the
// "family" offer.
class FamilyOfferCardState : public ui::State<FamilyOfferCard> {
 public:
  void initState() override { base::spawn(notePlanOffer("family", "seen")); }
  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    ui::Ref badge = ui::Box({.width = 40,
                             .height = 40,
                             .decoration = {.color = c.ring.withOpacity(0.15), .shape = ui::Shape::circle},
                             .alignment = ui::Alignment::center},
                            AppIcon(kPeople, {.size = 20, .color = c.ring}));
    ui::Ref text = ui::Text(
        tr("Sharing Premium with family? The Family plan gives up to five people their own account, for one payment."),
        {.style = AppTypography::body(13.5, {.color = c.text, .height = 1.4})});
    ui::Ref actions = ui::Wrap({.spacing = 8, .runSpacing = 8, .alignment = ui::WrapAlignment::end},
                               {OfferChip(cx, {.label = tr("Not now"),
                                               .onTap =
                                                   [this] {
                                                     base::spawn(notePlanOffer("family", "dismiss"));
                                                     view().onDismiss();
                                                   }}),
                                OfferChip(cx, {.label = tr("See Family plan"),
                                               .onTap =
                                                   [this] {
                                                     base::spawn(notePlanOffer("family", "tap"));
                                                     view().onOpen();
                                                   },
                                               .primary = true})});
    return Card(cx,
                Lines({ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, {badge, ui::Gap(12), ui::Expanded(text)}),
                       ui::Gap(12), ui::Align({.alignment = ui::Alignment::centerRight}, actions)}));
  }
};

// ---- gift months

ui::Ref GiftMonthRow(ui::Context& cx, const GiftMonth& m, bool copied, std::function<void()> onCopy,
                     std::function<void()> onShare) {
  const AppColors& c = AppColors::of(cx);
  // Decides the whole look of the row: an unused month has strong colours, its link and two chips,
  // while a used or invalid one is muted and shows just its length and state.
  const bool active = m.unused();
  ui::Refs rows = {
      ui::Text(trf("{0} days of Premium", {m.days}),
               {.style = AppTypography::body(14, {.color = active ? c.text : c.mutedText, .weight = 700})}),
      ui::Gap(2),
      ui::Text(giftMonthState(m), {.style = AppTypography::body(12.5, {.color = active ? c.ring : c.mutedText})})};
  if (active) {
    rows.push_back(ui::Gap(8));
    // The link is also shown as selectable text, so it can be copied by hand without the chips.
    rows.push_back(DesktopSelectable({.text = m.url, .style = AppTypography::body(12.5, {.color = c.mutedText})}));
    rows.push_back(ui::Gap(10));
    rows.push_back(ui::Wrap({.spacing = 8, .runSpacing = 8},
                            {OfferChip(cx,
                                       {.label = copied ? tr("Copied") : tr("Copy"),
                                        .onTap = std::move(onCopy),
                                        .icon = copied ? &AppIcons::successCircle : &kCopy,
                                        .primary = true},
                                       ui::Key("gift-copy-" + m.code)),
                             OfferChip(cx, {.label = tr("Share"), .onTap = std::move(onShare), .icon = &kShare},
                                       ui::Key("gift-share-" + m.code))}));
  }
  return ui::Box(
      {.padding = ui::Insets::all(12),
       .decoration = {.color = c.background.withOpacity(0.35), .radius = 12, .border = ui::Border::all(c.line, 1)}},
      Lines(std::move(rows)));
}

// Draws the heading, the summary and a row for each month, and remembers which link was copied
// last. As _copied holds a single code, copying another row moves the mark there.
class GiftMonthsCardState : public ui::State<GiftMonthsCard> {
 public:
  // The timer's callback captures this state, so it must not fire after the state is gone.
  void dispose() override { _clear.cancel(); }
  ui::Ref build(ui::Context& cx) override {
    const AppColors& c = AppColors::of(cx);
    const auto& months = view().months;
    ui::Refs rows = {
        ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                {AppIcon(kGift, {.size = 18, .color = c.ring}), ui::Gap(8),
                 ui::Expanded(ui::Text(giftMonthsHeading(months),
                                       {.style = AppTypography::head(16, {.color = c.text, .weight = 700})}))}),
        ui::Gap(6),
        ui::Text(giftMonthsLine(months), {.style = AppTypography::body(13, {.color = c.mutedText, .height = 1.4})})};
    for (const auto& m : months) {
      rows.push_back(ui::Gap(10));
      // An empty _copied equals no code, so no row is marked at first. The handlers copy the month
      // because they outlive this loop and perhaps the view's list too.
      rows.push_back(GiftMonthRow(
          cx, m, _copied == m.code, [this, m] { copy(m); }, [this, m] { share(m); }));
    }
    return Card(cx, Lines(std::move(rows)));
  }

 private:
  void copy(const GiftMonth& m) {
    // The clipboard is written before the mounted check, so the copy takes effect even when there
    // is no longer a card to mark.
    platform::clipboard().setText(m.url);
    if (!mounted()) return;
    // Without this an earlier timer would cut the new mark short. Copy one row at 0 and another at
    // 1000: the first timer would clear the second mark at 1800, whereas now it stays until 2800.
    _clear.cancel();
    setState([&] { _copied = m.code; });
    _clear = base::Timer::once(1800, [this] {
      if (mounted()) setState([&] { _copied.reset(); });
    });
  }
  // The desktop has no share sheet: sharing copies the text, and says so.
  void share(const GiftMonth& m) {
    const auto outcome = platform::shareText(trf("A month of Brisalune Premium for you: {0}", {m.url}),
                                             tr("A month of Brisalune Premium"));
    // Other outcomes show no message. The mounted check comes before context(), which the snack
    // bar needs.
    if (outcome == platform::ShareOutcome::copied && mounted())
      showAppSnackBar(context(), tr("Link copied"), {.kind = AppSnackKind::success});
  }

  std::optional<std::string> _copied;
  base::Timer _clear;
};

// Fetches the offers once for each state and passes their gift months to a GiftMonthsCard. Until
// the answer arrives, and when it holds no months, the list is empty and the view takes no room.
class MyGiftMonthsState : public ui::State<MyGiftMonths> {
 public:
  void initState() override { base::spawn(load()); }
  ui::Ref build(ui::Context&) override {
    if (_months.empty()) return ui::Sized({.width = 0, .height = 0});
    // The gap below the card belongs to this view, so it disappears together with the card.
    return Lines({ui::make<GiftMonthsCard>(_months), ui::Gap(14)});
  }

 private:
  base::Task<> load() {
    auto alive = _alive.guard();
    PlanOffers offers = co_await fetchPlanOffers();
    // The list is moved out of the local answer, which isn't used again. The guard is tested
    // before anything of this object is read.
    if (alive && mounted()) setState([&] { _months = std::move(offers.giftMonths); });
  }

  std::vector<GiftMonth> _months;
  base::AliveFlag _alive;
};

// Counts the months still free to give; each unused() result adds 1 or 0.
std::size_t activeCount(const std::vector<GiftMonth>& months) {
  std::size_t n = 0;
  for (const auto& m : months) n += m.unused();
  return n;
}

}  // namespace

// Matches the service's reason keys, not the translated labels. An unknown key falls through to
// the general reply, as "other" does.
std::string unpaidReply(const std::string& reason) {
  if (reason == "price") return tr("Thanks. Longer plans cost less a month.");
  if (reason == "payment") return tr("Thanks. Try another way to pay below, or tell us what went wrong.");
  if (reason == "looking") return tr("Thanks. Take your time.");
  return tr("Thanks. Tell us more if you like.");
}

// The number is that of the unused months, so three months with two unused read "2 months to
// give". With none unused, the total picks between the singular and the plural, and an empty list
// gets the plural.
std::string giftMonthsHeading(const std::vector<GiftMonth>& months) {
  const std::size_t n = activeCount(months);
  if (n >= 2) return trf("{0} months to give", {n});
  if (n == 1) return tr("A month to give");
  return months.size() == 1 ? tr("Your month to give") : tr("Your months to give");
}

// Here the number is the total that came with the plan, not what is left: three months with one
// unused still say 3. The unused count just decides between the invitation to send links and the
// note that they have been used.
std::string giftMonthsLine(const std::vector<GiftMonth>& months) {
  const bool one = months.size() == 1;
  if (activeCount(months) >= 1)
    return one ? tr("Your plan came with a free month of Premium for someone else. Send them the link.")
               : trf("Your plan came with {0} free months of Premium for other people. Send each link to one person.",
                     {months.size()});
  return one ? tr("The free month that came with your plan has been used.")
             : tr("The free months that came with your plan have been used.");
}

std::string giftMonthState(const GiftMonth& m) {
  if (m.status == "redeemed") {
    // Both the name and the time are needed for the full line; if either is missing, the plain
    // word is used. The time is a count of milliseconds.
    if (m.redeemedByName && m.redeemedAt)
      return trf("Opened by {0} · {1}",
                 {*m.redeemedByName, longDate(Moment(std::chrono::milliseconds(*m.redeemedAt)))});
    return tr("Opened");
  }
  // Reached for any status but "redeemed", so a month that is neither redeemed nor unused counts
  // as no longer valid.
  return m.unused() ? tr("Not opened yet") : tr("No longer valid");
}

// The views' own fields are const; whatever changes between builds lives in the state objects made
// here, which read the view through view().
std::unique_ptr<ui::StateBase> UnpaidWhyCard::createState() const { return std::make_unique<UnpaidWhyCardState>(); }
std::unique_ptr<ui::StateBase> YearNudgeLine::createState() const { return std::make_unique<YearNudgeLineState>(); }
std::unique_ptr<ui::StateBase> FamilyOfferCard::createState() const { return std::make_unique<FamilyOfferCardState>(); }
std::unique_ptr<ui::StateBase> GiftMonthsCard::createState() const { return std::make_unique<GiftMonthsCardState>(); }
std::unique_ptr<ui::StateBase> MyGiftMonths::createState() const { return std::make_unique<MyGiftMonthsState>(); }

}  // namespace bl
