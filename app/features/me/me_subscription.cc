/*
 * Lays out the Subscription tab as one column: the plan card and the extend area, then the family,
 * gift and invite cards that come from MeDoors. planCard and extendArea are plain builder
 * functions, and a MembershipView around each runs it again when PremiumStatus notifies. Both read
 * the one shared PremiumStatus, so they agree on what the member has. planLines turns that status
 * into words and gives nothing while it is unread, which makes the plan card show skeletons and
 * ask for a refresh.
 */
#include "features/me/me_subscription.h"

#include <chrono>

#include "base/async/clock.h"
#include "core/api/premium_status.h"
#include "core/edition.h"
#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "features/me/me_doors.h"
#include "features/me/me_screen.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

// Counts from the default Moment as zero, so 1000 gives the moment one second after it.
Moment momentOf(std::int64_t wallMs) { return Moment{} + std::chrono::milliseconds(wallMs); }

ui::Ref planButton(std::string label, std::function<void()> onTap, bool primary) {
  return ui::Builder([label, onTap, primary](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Ref face = ui::Box(
        {.padding = {20, primary ? 15.0 : 12.0, 20, primary ? 15.0 : 12.0}, .decoration = {.color = primary ? c.ring : ui::Color::transparent,
                        .radius = 999,
                        .border = primary ? ui::Border{} : ui::Border::all(c.ring.withOpacity(0.45), 1)}},
        ui::Text(label, {.style = AppTypography::body(primary ? 16 : 14,
                                                      {.color = primary ? ui::Color(0xFF000000) : c.ring,
                                                       .weight = 700})}));
    return Tactile({.onTap = onTap, .semanticLabel = label}, face);
  });
}

// Rebuilt at every change of the membership.
class MembershipView : public ui::StatefulView {
 public:
  explicit MembershipView(std::function<ui::Ref(ui::Context&)> builder) : builder(std::move(builder)) {}
  const std::function<ui::Ref(ui::Context&)> builder;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Keeps one listener for as long as the view is mounted; the view itself holds nothing but the
// builder.
class MembershipState : public ui::State<MembershipView> {
 public:
  void initState() override { _sub = PremiumStatus::instance().listen([this] { setState(); }); }
  // The listener captures a bare this, so it has to be let go here, before the state is destroyed.
  void dispose() override { _sub = {}; }
  ui::Ref build(ui::Context& cx) override { return view().builder(cx); }

 private:
  base::Subscription _sub;
};

std::unique_ptr<ui::StateBase> MembershipView::createState() const { return std::make_unique<MembershipState>(); }

ui::Ref planCard(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  PremiumStatus& status = PremiumStatus::instance();
  const auto lines = planLines(status);
  // The build asks for the membership itself and doesn't wait: the skeletons below are drawn now,
  // and the text comes with a later notification.
  if (!lines) base::spawn(status.refresh());
  ui::Ref texts =
      lines ? ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                         {ui::Text(lines->title, {.style = AppTypography::head(18, {.color = c.text})}), ui::Gap(3),
                          ui::Text(lines->line, {.style = AppTypography::body(13, {.color = c.mutedText})})})
            : ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                         {ui::make<Skeleton>(84, 14, 6), ui::Gap(8),
                          ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = 0.6, .height = 10})});
  return ui::Box(
      {.padding = {16, 16, 16, 16}, .decoration = {.color = c.card,
                      .radius = 18,
                      .border = ui::Border::all(status.premium() ? c.ring.withOpacity(0.5) : c.line, 1)}},
      ui::Row({ui::Box({.width = 48,
                        .height = 48,
                        .decoration = {.color = c.ring.withOpacity(0.14), .radius = 14},
                        .alignment = ui::Alignment::center},
                       AppIcon(AppIcons::crown, {.size = 22, .color = c.ring})),
               ui::Gap(14), ui::Expanded(texts)}));
}

ui::Ref extendArea(ui::Context& cx) {
  PremiumStatus& s = PremiumStatus::instance();
  // open(mode) opens nothing yet, it makes the tap handler for that mode. cx is held by reference,
  // so the handler counts on the view's context still being there at the tap.
  auto open = [&cx](MePlanAsk mode) { return [&cx, mode] { MeDoors::openPremium(cx, mode); }; };
  if (AppEdition::amharic && s.known() && !s.premium())
    return ui::Padding({.top = 12}, planButton("ፕሪሚየም ያግኙ", open(MePlanAsk::buy), true));
  // A zero gap keeps a child in the tab's column when there is nothing to extend.
  if (!s.known() || !s.premium() || !s.extendable()) return ui::Gap(0);
  // An extendable membership may still have no expiry; the notice is then asked for without a
  // date.
  const auto expires = s.expiresAt() ? std::optional<Moment>(momentOf(*s.expiresAt())) : std::nullopt;
  // The countdown card takes the place of the extend button, so the two never show together.
  if (auto notice = expiryNotice(expires, true, momentOf(base::clock().wallMs()), true))
    return ui::Padding({.top = 12}, MeDoors::planCountdownCard(*notice));
  return ui::Padding({.top = 12}, ui::Align({.alignment = ui::Alignment::centerLeft},
                                            planButton(tr("Extend Premium"), open(MePlanAsk::extend), false)));
}

}  // namespace

std::optional<PlanLines> planLines(const PremiumStatus& s) {
  if (!s.known()) return std::nullopt;
  if (!s.premium()) return PlanLines{tr("Free"), tr("Streaming and fast downloads need Premium.")};
  const std::optional<std::string> until = s.expiresAt() ? std::optional(longDate(momentOf(*s.expiresAt())))
                                                         : std::nullopt;
  // The order of the cases decides. A renewing family plan names no date even when one is known; a
  // family plan that doesn't renew and has no date drops through to the last line, as does an own
  // plan that has a date but can't be extended.
  std::string line;
  if (s.family() && s.familyRenews()) line = tr("Through a family plan.");
  else if (s.family() && until) line = trf("Family plan, until {0}.", {*until});
  else if (until && s.extendable()) line = trf("Runs until {0}.", {*until});
  else line = tr("Direct streaming and downloads are unlocked.");
  return PlanLines{tr("Premium"), line};
}

// The two MembershipViews listen separately, so a change of membership rebuilds those two areas
// and leaves the headings alone.
ui::Ref SubscriptionTab() {
  return ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::stretch},
      {MeSectionHeading(tr("Plan")), ui::make<MembershipView>(planCard), ui::make<MembershipView>(extendArea),
       MeDoors::familyEntryCard(), ui::Gap(26), MeSectionHeading(tr("Gift")), MeDoors::myGiftMonths(),
       MeDoors::giftPremiumCard(), ui::Gap(14), MeDoors::inviteFriendsCard()});
}

}  // namespace bl
