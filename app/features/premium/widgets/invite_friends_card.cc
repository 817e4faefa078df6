/*
 * Loads the viewer's referral state once and shows it as a card with a share button. initState()
 * spawns load(), which fills _view when the answer holds a link; until then build() returns an
 * empty box. Once _view is set, build() words the progress line and wires the button to share(),
 * which reads the same _view.
 */
#include "features/premium/widgets/invite_friends_card.h"

#include "base/async/alive.h"
#include "core/edition.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "platform/share/share.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

class InviteFriendsCardState : public ui::State<InviteFriendsCard> {
 public:
  void initState() override {
    // With no load in the Amharic edition, _view stays empty and the card never takes up space.
    if (!AppEdition::amharic) base::spawn(load());
  }
  ui::Ref build(ui::Context& cx) override;

 private:
  base::Task<> load() {
    auto alive = _alive.guard();
    auto loading = view().loader();
    std::optional<ReferralView> answer = co_await loading;
    if (!alive || !mounted()) co_return;
    // An answer without a link counts as no answer, because the card would have nothing to share.
    // This check is what lets the code below rely on the link being there.
    if (answer && answer->link()) setState([&] { _view = std::move(answer); });
  }
  // The desktop has no share sheet: sharing copies the invitation, and says so.
  void share() {
    // Dereferences _view without a test: the button that calls this is built after build() has
    // found _view set. Outcomes other than copied show no message.
    if (platform::shareText(inviteText(*_view), tr("Give a week, get a week")) == platform::ShareOutcome::copied)
      showAppSnackBar(context(), tr("Link copied"), {.kind = AppSnackKind::success});
  }

  std::optional<ReferralView> _view;
  base::AliveFlag _alive;
};

ui::Ref InviteFriendsCardState::build(ui::Context& cx) {
  if (!_view) return ui::Sized({.width = 0, .height = 0});
  const AppColors& p = c(cx);
  const ReferralView& v = *_view;
  // Before the first paid invitation the line explains the offer, with days = 7 giving "you both
  // get 7 days". From the first on it reports results: paid = 2 and daysEarned = 14 give "2 paid ·
  // you earned 14 days".
  const std::string line = v.paid < 1 ? trf("When a friend pays for a month or longer, you both get {0} days.", {v.days})
                                      : trf("{0} paid · you earned {1} days", {v.paid, v.daysEarned});
  const std::string full = v.link().value_or("");
  // Drops the eight characters of the scheme for display. rfind with position 0 matches at the
  // very start alone, so a link with another beginning is shown whole. Sharing works from _view
  // and is not affected.
  const std::string link = full.rfind("https://", 0) == 0 ? full.substr(8) : full;
  ui::Ref head = ui::Row(
      {ui::Box({.width = 40,
                .height = 40,
                .decoration = {.color = p.ring.withOpacity(0.14), .radius = 12},
                .alignment = ui::Alignment::center},
               AppIcon(AppIcons::plus, {.size = 20, .color = p.ring})),
       ui::Gap(12),
       ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                               {ui::Text(tr("Invite friends"), {.style = AppTypography::head(16, {.color = p.text,
                                                                                                  .weight = 700})}),
                                ui::Text(line, {.style = AppTypography::body(12.5, {.color = p.mutedText})})}))});
  ui::Ref button = Tactile(
      {.onTap = [this] { share(); }, .semanticLabel = tr("Share your link")},
      ui::Box({.height = 42, .decoration = {.color = p.ring, .radius = 999}, .alignment = ui::Alignment::center},
              ui::Text(tr("Share your link"), {.style = AppTypography::body(13.5, {.color = p.background, .weight = 700})})),
      ui::Key("invite-friends-share"));
  return ui::Box(
      {.padding = ui::Insets::all(16),
       .decoration = {.color = p.card, .radius = 16, .border = ui::Border::all(p.line, 1)}},
      ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                 {head, ui::Gap(14), button, ui::Gap(8),
                  ui::Text(link, {.style = AppTypography::body(12, {.color = p.mutedText}),
                                  .maxLines = 1,
                                  .align = ui::TextAlign::center,
                                  .overflow = ui::TextOverflow::ellipsis})}));
}

}  // namespace

std::unique_ptr<ui::StateBase> InviteFriendsCard::createState() const {
  return std::make_unique<InviteFriendsCardState>();
}

}  // namespace bl
