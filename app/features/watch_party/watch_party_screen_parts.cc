/*
 * Turns the current answers of a PartyScreenModel into one page of views and keeps no state of its
 * own. partyScreenPage picks the item, puts its poster first and appends what body returns; body
 * asks the session's phase first and turns to the preview when no phase decides. Button taps go
 * back into the model through lambdas that hold it by reference, so the model must outlive the
 * views built here. A change in the model shows only once the page is built again.
 */
#include "features/watch_party/watch_party_screen_parts.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/watch_party/data/party_launch.h"
#include "features/watch_party/widgets/party_pill.h"
#include "features/watch_party/widgets/party_waiting_card.h"
#include "platform/images/network_image.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/progress.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"
#include "ui/tooltip/tooltip.h"

namespace bl::party {
namespace {

constexpr ui::Color kPage(0xff0B0B0F);
constexpr ui::Color kPink(0xffF472B6);

ui::Ref say(std::string s, double size, ui::Color color, int weight = 400) {
  return ui::Text(std::move(s), {.style = AppTypography::body(size, {.color = color, .weight = weight}),
                                 .align = ui::TextAlign::center});
}

ui::Ref headline(std::string s) {
  return ui::Text(std::move(s),
                  {.style = AppTypography::head(24, {.color = ui::Color::white}), .align = ui::TextAlign::center});
}

// A plain button passes no fill at all, which leaves that choice to PartyPill; a filled one is
// forced to white.
ui::Ref button(std::string label, std::function<void()> tap, std::string key, bool filled = true) {
  return PartyPill({.label = std::move(label),
                    .onTap = std::move(tap),
                    .kind = filled ? PartyPillKind::filled : PartyPillKind::plain,
                    .fullWidth = true,
                    .fill = filled ? std::optional(ui::Color::white) : std::nullopt,
                    .ink = ui::Color::black,
                    .key = ui::Key(std::move(key))});
}

// The session's state wins over the preview even when its own item is empty. The result refers to
// holder, so the caller must keep holder alive as long as it reads the item; with neither source,
// holder comes back as it was passed in.
const std::optional<PartyItem>& itemOf(const PartyScreenModel& m, std::optional<PartyItem>& holder) {
  if (m.session() && m.session()->state())
    holder = m.session()->state()->item;
  else if (m.preview())
    holder = m.preview()->item;
  return holder;
}

// Dereferences the session unchecked: body calls this only after it has seen a session in the live
// phase. A session whose state has not arrived yet counts as 0 watching.
ui::Refs liveBody(PartyScreenModel& m, const std::string& title) {
  const PartySession& s = *m.session();
  const std::size_t here = s.state() ? s.state()->here().size() : 0;
  ui::Refs out = {headline("You are in the party"), ui::Gap(8),
                  say(title + " · " + std::to_string(here) + " watching", 14, ui::Color::white.withOpacity(0.7))};
  // Either source is enough, so the card also shows on the model's own flag while the session has
  // no state.
  if ((s.state() && s.state()->waitingForCompany) || m.waiting()) {
    PartyWaitingCardOptions card = waitingCardFor(*const_cast<PartySession*>(&s), false);
    card.limits = s.premiumLimits();
    out.insert(out.end(), {ui::Gap(18), ui::make<PartyWaitingCard>(std::move(card))});
  }
  out.insert(out.end(), {ui::Gap(22),
                         button(
                             "Back to the party", [&m] { m.play(); }, "party-back"),
                         ui::Gap(10),
                         button(
                             "Invite people", [&m] { m.invite(); }, "party-invite", false),
                         ui::Gap(10),
                         button(
                             "Leave the party", [&m] { m.leave(); }, "party-leave", false)});
  return out;
}

// Dereferences the preview unchecked, so body must have found one first. Signed out, able to join
// and refused exclude each other, in that order; the error line goes under whichever was built.
ui::Refs invitation(PartyScreenModel& m, const std::string& title) {
  const PartyPreview& p = *m.preview();
  const ui::Color soft = ui::Color::white.withOpacity(0.7);
  // Host Ana, circle Film club and 2 watching give "Ana invited you to Film club · 2 watching".
  // With neither name it reads "Someone invited you · 2 watching".
  std::string who = p.hostName.value_or("Someone") + " invited you";
  if (p.circleName) who += " to " + *p.circleName;
  who += " · " + std::to_string(p.watching) + " watching";
  ui::Refs out = {
      say("● WATCHING TOGETHER NOW", 12, kPink, 700),
      ui::Gap(10),
      ui::Text(title, {.style = AppTypography::head(28, {.color = ui::Color::white}), .align = ui::TextAlign::center}),
      ui::Gap(8),
      say(who, 14, soft),
      ui::Gap(22)};
  if (!m.signedIn()) {
    out.push_back(button(
        "Sign in to join", [&m] { m.signIn(); }, "party-sign-in"));
    // The line speaks of the host's Premium, so a free host's party leaves it out.
    if (!p.freeHost)
      out.insert(out.end(), {ui::Gap(10), say("Joining is free. The host’s Premium covers your stream while the party "
                                              "is on.",
                                              13, soft)});
  } else if (p.canJoin) {
    // While a join is running the pill gets an empty function, so a second tap has no second join
    // to start.
    out.push_back(PartyPill({.label = m.joining() ? "Joining…" : "Join the party",
                             .onTap = m.joining() ? std::function<void()>() : [&m] { m.join(); },
                             .fullWidth = true,
                             .fill = ui::Color::white,
                             .ink = ui::Color::black,
                             .key = ui::Key("party-join")}));
    // A viewer already in the circle gains nothing new by joining and is told nothing; for the
    // others, dm decides between a new group chat and the existing circle.
    if (!p.inCircle)
      out.insert(out.end(), {ui::Gap(10), say(p.dm ? "Joining starts a group chat for the party, so the chat is "
                                                     "yours too."
                                                   : "Joining adds you to the circle, so the chat is yours too.",
                                              13, soft)});
    // Only a viewer without Premium, at a host who is not free, depends on the host's Premium. The
    // time left is added when the preview carries it, and the full stop comes last so that it
    // closes both forms.
    if (!p.premium && !p.freeHost) {
      std::string line = "You watch on the host’s Premium while the party is on";
      if (p.guestMsLeft) line += guestTimeLeft(*p.guestMsLeft);
      out.insert(out.end(), {ui::Gap(8), say(line + ".", 13, soft)});
    }
  } else {
    const std::string reason = p.reason.value_or("You cannot join this party.");
    out.push_back(say(reason, 14, soft));
    // The wording of the reason decides whether the button appears: the search is case-sensitive,
    // so a reason without the exact word "Premium" offers no way to buy it.
    if (reason.find("Premium") != std::string::npos)
      out.insert(out.end(), {ui::Gap(14), button(
                                              "Get Premium", [&m] { m.premium(); }, "party-premium")});
  }
  // With a preview at hand an error does not replace the page, so the viewer can still use the
  // button above it.
  if (m.errorLine()) out.insert(out.end(), {ui::Gap(12), say(*m.errorLine(), 13, ui::Color(0xffFCA5A5))});
  return out;
}

// The first match returns, so the order carries meaning. The session's phases come before the
// preview, because a preview fetched earlier can still say live after the viewer was removed or
// the party ended. No session counts as connecting, and phases not tested here fall through to the
// preview.
ui::Refs body(PartyScreenModel& m, const std::string& title) {
  const PartySession* s = m.session();
  const ui::Color soft = ui::Color::white.withOpacity(0.7);
  const PartyPhase phase = s ? s->phase() : PartyPhase::connecting;
  if (s && phase == PartyPhase::live) return liveBody(m, title);
  if (s && phase == PartyPhase::superseded)
    return {headline("You are watching on another device"), ui::Gap(22),
            button(
                "Watch here", [&m] { m.watchHere(); }, "party-watch-here")};
  if (s && phase == PartyPhase::kicked) return {headline("The host removed you from this party")};
  if (s && phase == PartyPhase::ended)
    return {headline("This watch party has ended"), ui::Gap(8), say(title, 14, soft), ui::Gap(22),
            button(
                "See the party's recap", [&m] { m.openRecap(); }, "party-recap")};
  // Must come before the spinner: both cases lack a preview, and a failed load would otherwise
  // look like one still running.
  if (!m.preview() && m.errorLine())
    return {headline("This watch party could not be opened"), ui::Gap(8), say(*m.errorLine(), 14, soft)};
  if (!m.preview()) return {ui::CircularProgress({.size = 28, .color = ui::Color::white})};
  if (m.preview()->live) return invitation(m, title);
  ui::Refs out = {headline("This watch party has ended"), ui::Gap(8), say(title, 14, soft)};
  // Reached without a deciding session phase, so the viewer may be signed out; the recap is
  // offered to signed-in viewers only.
  if (m.signedIn())
    out.insert(out.end(), {ui::Gap(22), button(
                                            "See the party's recap", [&m] { m.openRecap(); }, "party-recap")});
  return out;
}

}  // namespace

// An item wins over the preview's title even when it has no label, and then its title stands alone
// without the dot.
std::string partyTitleLine(const std::optional<PartyItem>& item, const std::optional<PartyPreview>& preview) {
  if (item) return item->label ? item->title + " · " + *item->label : item->title;
  if (preview && preview->title) return *preview->title;
  return "A watch party";
}

// Drops the part of a minute that is left over: 5400000 / 60000 is 90, then 90 / 60 gives 1 h and
// 90 % 60 gives 30 min.
std::string guestTimeLeft(std::int64_t ms) {
  const std::int64_t minutes = ms / 60000;
  return " (" + std::to_string(minutes / 60) + " h " + std::to_string(minutes % 60) + " min left today)";
}

ui::Ref partyScreenPage(ui::Context& cx, PartyScreenModel& m) {
  // Backs the item reference below, so it has to live until the page is built.
  std::optional<PartyItem> holder;
  const std::optional<PartyItem>& item = itemOf(m, holder);
  ui::Refs column;
  // Tests that the address starts with "http"; a poster in another form is left out together with
  // its gap.
  if (item && item->poster && item->poster->rfind("http", 0) == 0)
    column.insert(column.end(), {ui::ClipRRect(12, ui::Image(platform::networkImage(*item->poster),
                                                             {.width = 140, .height = 210, .fit = ui::BoxFit::cover})),
                                 ui::Gap(22)});
  for (ui::Ref& r : body(m, partyTitleLine(item, m.preview()))) column.push_back(std::move(r));
  ui::Ref back = ui::Tooltip({.message = "Back"},
                             Tactile({.onTap = [&cx] { ui::Navigator::of(cx).maybePop(); }, .semanticLabel = "Back"},
                                     ui::Box({.width = 44, .height = 44, .alignment = ui::Alignment::center},
                                             AppIcon(AppIcons::chevronLeft, {.size = 22, .color = ui::Color::white})),
                                     ui::Key("party-page-back")));
  // The empty 44 wide box balances the back button, which keeps the title in the middle of the
  // row.
  ui::Ref header = ui::Padding(
      {.left = 8, .top = 8, .right = 8},
      ui::Row({back, ui::Expanded(say("Watch together", 16, ui::Color::white, 600)), ui::Sized({.width = 44})}));
  // The header stays outside the scroll view, so the way back remains in reach however long the
  // body gets. The column stops growing at 420 and sits centred on wider windows.
  return ui::Box(
      {.decoration = {.color = kPage}},
      ui::Column(
          {header, ui::Expanded(ui::ScrollView(
                       {}, ui::Align({.alignment = ui::Alignment::topCenter},
                                     ui::ConstrainedBox(ui::Constraints{.maxWidth = 420},
                                                        ui::Padding({.left = 20, .top = 24, .right = 20, .bottom = 32},
                                                                    ui::Column(std::move(column)))))))}));
}

}  // namespace bl::party
