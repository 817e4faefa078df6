/*
 * Builds the two cards that a chat bubble can hold. Both return a builder, so colours and pixel
 * density are read from the context at build time, and both take a "mine" flag that switches their
 * inks to the set used on the viewer's own bubble. A shared card asks actionOf what a tap opens
 * and stays untappable when there is nothing to open. A poll card keeps no state: it draws the
 * counts it was given and hands a tapped option to onVote, so new numbers appear only when it is
 * built again with a new poll.
 */
#include "features/circle/widgets/message_cards.h"

#include <algorithm>
#include <cmath>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/circle/chat/party_doors.h"
#include "features/shell/shell_links.h"
#include "platform/images/network_image.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// Marks a live party in the same colour on both sides of the chat, unlike the other inks here,
// which depend on who sent the message.
constexpr ui::Color kLiveRed{0xFFF43F5E};

// Picks what a tap opens, testing for a party first, so a reference that is both a party and
// openable goes to the party. An empty function means there is nothing to open, and ShareCard
// relies on that to choose its wrapper. The context is held by address, so the returned function
// must not outlive it; the code and id are copied.
std::function<void()> actionOf(ui::Context& cx, const MessageRef& ref) {
  ui::Context* at = &cx;
  if (ref.isParty()) return [at, code = *ref.code] { base::spawn(PartyDoors::openWatchParty(*at, code)); };
  if (ref.openable()) return [at, id = ref.id] { ShellLinks::openContentDetail(*at, id, std::nullopt); };
  return nullptr;
}

}  // namespace

// Only exactly 1 takes the singular, so 0 gives "0 votes".
std::string voteTotal(std::int64_t total) { return total == 1 ? tr("1 vote") : std::to_string(total) + " votes"; }

ui::Ref ShareCard(const MessageRef& ref, bool mine) {
  return ui::Builder([ref, mine](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    ui::Refs row;
    // Comparing rfind at position 0 with 0 is a prefix test: only an address beginning with "http"
    // gets a picture, and otherwise the text simply moves left.
    if (ref.image && ref.image->rfind("http", 0) == 0) {
      // Asks for the picture at its width in device pixels. At a ratio of 2.625, 46 gives 120.75,
      // which rounds to 121.
      const int px = static_cast<int>(std::lround(46 * ui::MediaQuery::of(cx).devicePixelRatio));
      // One plain box serves both as the loading and the failed face, so the frame looks the same
      // in either case.
      ui::Ref blank = ui::Box({.decoration = {.color = p.muted}});
      row.push_back(ui::Box({.width = 46, .height = 69, .decoration = {.radius = ui::Radius(5)}, .clip = true},
                            ui::Image(ui::resizedImage(platform::networkImage(*ref.image), {.width = px}),
                                      {.fit = ui::BoxFit::cover,
                                       .placeholder = [blank](ui::Context&) { return blank; },
                                       .error = [blank](ui::Context&, const std::string&) { return blank; }})));
    }
    row.push_back(ui::Gap(9));
    // A missing title and an empty one are treated alike. The result is also the card's spoken
    // label, so it must never be empty.
    const std::string title = ref.title && !ref.title->empty() ? *ref.title : tr("Shared");
    ui::Refs col{ui::Text(title, {.style = AppTypography::head(13.5, {.color = mine ? p.onPrimary : p.text}),
                                  .maxLines = 2,
                                  .overflow = ui::TextOverflow::ellipsis})};
    const ui::Color muted = mine ? p.onPrimary.withOpacity(0.75) : p.mutedText;
    if (ref.type == "watch_party") {
      col.push_back(ui::Gap(3));
      col.push_back(ref.live ? ui::Text("● Watching together · " + std::to_string(ref.watching) + " · Tap to join",
                                        {.style = AppTypography::body(11.5, {.color = kLiveRed, .weight = 600})})
                             : ui::Text("Watch party ended",
                                        {.style = AppTypography::body(11.5, {.color = muted, .weight = 600})}));
    } else {
      // Meta wins over the subtitle, and an empty meta counts as missing. When both are empty the
      // line and its gap are left out.
      const std::string line = ref.meta && !ref.meta->empty() ? *ref.meta : ref.subtitle.value_or("");
      if (!line.empty()) {
        col.push_back(ui::Gap(3));
        col.push_back(ui::Text(line, {.style = AppTypography::body(11.5, {.color = muted}),
                                      .maxLines = 1,
                                      .overflow = ui::TextOverflow::ellipsis}));
      }
    }
    if (ref.description && !ref.description->empty()) {
      col.push_back(ui::Gap(4));
      col.push_back(ui::Text(*ref.description, {.style = AppTypography::prose(muted, 11.5),
                                                .maxLines = 2,
                                                .overflow = ui::TextOverflow::ellipsis}));
    }
    row.push_back(ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start,
                                           .mainAxisSize = ui::MainAxisSize::min},
                                          std::move(col))));
    ui::Ref card = ui::Box({.padding = ui::Edges{.all = 7},
                            .decoration = {.color = mine ? ui::Color(0x24000000) : p.muted.withOpacity(0.5),
                                           .radius = ui::Radius(10)}},
                           ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, std::move(row)));
    // Decides between a plain labelled box and a pressable one, so a card without an action gives
    // no press effect.
    std::function<void()> tap = actionOf(cx, ref);
    if (!tap) return ui::Semantics({.label = title}, card);
    return Tactile({.onTap = tap, .scale = 0.98, .semanticLabel = title}, card, ui::Key("share-card"));
  });
}

ui::Ref PollCard(PollCardOptions o) {
  return ui::Builder([o](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    const MessagePoll& poll = o.poll;
    const ui::Color ink = o.mine ? p.onPrimary : p.text;
    ui::Refs rows{ui::Text(poll.question, {.style = AppTypography::prose(ink, 14, {.weight = 600})}), ui::Gap(8)};
    for (std::size_t i = 0; i < poll.options.size(); ++i) {
      // Options are known by their index from 0, which is both what myVote is compared with and
      // what onVote receives.
      const auto at = static_cast<std::int64_t>(i);
      const PollOption& opt = poll.options[i];
      const bool myVote = poll.myVote == at;
      // The filled part of the bar: 3 votes of 4 give 0.75. Zero total votes give 0 instead of a
      // division by zero, and the clamp keeps the bar within its frame if an option's count
      // exceeds the total.
      const double share = poll.totalVotes > 0 ? std::clamp(double(opt.votes) / double(poll.totalVotes), 0.0, 1.0) : 0;
      // The border is 1 wide whether chosen or not and only changes colour, so voting does not
      // alter the frame.
      const ui::Color border = myVote ? (o.mine ? p.onPrimary : p.ring) : ui::Color::transparent;
      const ui::Color fill = o.mine ? ui::Color(0x38000000) : p.ring.withOpacity(0.20);
      ui::Refs line;
      if (myVote) {
        line.push_back(AppIcon(AppIcons::check, {.size = 16, .stroke = 2, .color = ink}));
        line.push_back(ui::Gap(6));
      }
      line.push_back(ui::Expanded(ui::Text(opt.label, {.style = AppTypography::body(13, {.color = ink,
                                                                                         .weight = myVote ? 600 : 400}),
                                                       .maxLines = 1,
                                                       .overflow = ui::TextOverflow::ellipsis})));
      line.push_back(ui::Gap(8));
      line.push_back(ui::Text(std::to_string(opt.votes), {.style = AppTypography::body(11.5, {.color = ink, .weight = 600})}));
      ui::Ref bar = ui::Box(
          {.height = 32,
           .decoration = {.color = p.muted.withOpacity(o.mine ? 0.25 : 0.6), .radius = ui::Radius(7),
                          .border = ui::Border::all(border, 1)},
           .clip = true},
          ui::Stack({.fit = ui::StackFit::expand},
                    {ui::Align({.alignment = ui::Alignment::centerLeft},
                               ui::FractionallySized({.widthFactor = share, .heightFactor = 1},
                                                     ui::Box({.decoration = {.color = fill}}))),
                     ui::Padding({.horizontal = 10}, ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, std::move(line)))}));
      auto vote = o.onVote;
      // Tapping the option already chosen sends no index, which takes the vote back; tapping
      // another sends its index.
      rows.push_back(Tactile({.onTap = [vote, at, myVote] { vote(myVote ? std::nullopt : std::optional(at)); },
                              .scale = 0.99,
                              .semanticLabel = opt.label + " · " + std::to_string(opt.votes),
                              .selected = myVote},
                             ui::Box({.height = 44, .alignment = ui::Alignment::center}, bar),
                             ui::Key("poll-" + std::to_string(o.messageId) + "-" + std::to_string(i))));
    }
    rows.push_back(ui::Gap(7));
    rows.push_back(ui::Text(voteTotal(poll.totalVotes),
                            {.style = AppTypography::body(11.5, {.color = o.mine ? p.onPrimary.withOpacity(0.8) : p.mutedText})}));
    // Without a card above it the poll adds no side padding; below a shared card it is inset by 7,
    // the same as that card's own padding.
    return ui::Padding({.horizontal = o.alone ? 0.0 : 7.0},
                       ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                                  std::move(rows)));
  });
}

}  // namespace bl
