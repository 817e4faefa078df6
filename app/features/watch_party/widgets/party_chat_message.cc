/*
 * Draws one message row of the party chat, with its quote, clock, reaction chips and a picker for
 * reacting and replying. What it shows comes from the view's options and is never changed here:
 * reactions, replies and jumps leave through the option callbacks, and their result arrives with
 * the next options. Only whether the picker is open, and whether it shows the full grid, is kept
 * in the state. The free functions build the single parts that build() puts together.
 */
#include "features/watch_party/widgets/party_chat_message.h"

#include "base/async/alive.h"
#include "base/async/task.h"
#include "core/i18n/tr.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/tactile.h"
#include "features/circle/data/circle_time.h"
#include "features/watch_party/data/watch_party_api.h"
#include "features/watch_party/watch_party_screen.h"
#include "features/watch_party/widgets/party_dock_icons.h"
#include "features/watch_party/widgets/party_emoji_grid.h"
#include "features/watch_party/widgets/party_face.h"
#include "platform/clock_format/clock_format.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/gestures/gesture_detector.h"
#include "ui/layout.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/stage.h"
#include "ui/text.h"

namespace bl::party {

namespace {

constexpr ui::Color kWhite = ui::Color::white;
constexpr ui::Color kDark(0xff111111);
constexpr ui::Color kPicker(0xff1B1B20);
const std::string kHeart = "\u2764\uFE0F";

ui::Ref line(std::string text, ui::TextStyle style) {
  return ui::Text(std::move(text), {.style = std::move(style), .maxLines = 1, .overflow = ui::TextOverflow::ellipsis});
}

ui::Ref Avatar(const std::optional<std::string>& image, const std::string& label, ui::Color color) {
  ui::Ref inside;
  // Matches only at the very start of the string. A missing image or one that doesn't begin with
  // "http" gets the letter instead.
  if (image && image->rfind("http", 0) == 0) {
    inside = PartyFace(24, image, label);
  } else {
    inside =
        ui::Center(ui::Text(faceLetter(label), {.style = AppTypography::body(12, {.color = kDark, .weight = 700})}));
  }
  // A box of 28 with 2 of padding leaves 24 for the face, so the member's colour shows as a ring
  // around it. It is left out of semantics because the name line beside it already says who wrote
  // the message.
  return ui::ExcludeSemantics(ui::Box({.width = 28,
                                       .height = 28,
                                       .padding = ui::Insets::all(2),
                                       .decoration = {.color = color, .shape = ui::Shape::circle}},
                                      inside));
}

ui::Ref Quote(const MessageQuote& q, std::function<void()> onTap) {
  ui::Ref box =
      ui::Box({.padding = {.left = 8, .top = 4, .right = 8, .bottom = 4},
               .decoration = {.color = kDark.withOpacity(0.10), .border = {.left = {kDark.withOpacity(0.45), 2}}}},
              ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                         {line(q.author, AppTypography::body(12, {.color = kDark.withOpacity(0.70), .weight = 700})),
                          line(q.excerpt, AppTypography::body(12, {.color = kDark.withOpacity(0.60)}))}));
  // Clips the bar on the left along with the box, so both follow the rounded corners.
  box = ui::ClipRRect(8, box);
  // Without a handler the quote stays a plain box and isn't announced as something to press.
  if (!onTap) return box;
  return Tactile({.onTap = std::move(onTap), .scale = 0.98, .semanticLabel = q.author + ": " + q.excerpt}, box,
                 ui::Key("message-quote"));
}

// The label carries the whole state, for example "👍 3, yours", so the pill's own texts are
// excluded below and the emoji and count aren't read twice.
ui::Ref ReactionChip(const MessageReaction& r, ui::Color ownColor, std::function<void()> onTap) {
  const std::string label = r.emoji + " " + std::to_string(r.count) + (r.mine ? ", yours" : "");
  ui::Ref pill = ui::AnimatedContainer(
      {.padding = ui::Insets::symmetric(8, 3),
       .decoration = {.color = r.mine ? ownColor : kWhite.withOpacity(0.10), .radius = 999}},
      {.durationMs = 200},
      ui::Row({.mainAxisSize = ui::MainAxisSize::min},
              {ui::Text(r.emoji, {.style = AppTypography::body(14)}), ui::Gap(4),
               ui::Text(std::to_string(r.count),
                        {.style = AppTypography::body(
                             12.5, {.color = r.mine ? kDark : kWhite.withOpacity(0.85), .weight = 700})})}));
  return Tactile({.onTap = std::move(onTap),
                  .scale = 0.92,
                  .semanticLabel = label,
                  .semanticRole = ui::SemanticsRole::toggleButton,
                  .toggled = r.mine},
                 ExcludeSemantics(pill));
}

ui::Ref EmojiButton(const std::string& text, const std::string& label, std::function<void()> onTap) {
  ui::TextStyle plus;
  if (text == "+") plus = AppTypography::body(17, {.color = kWhite.withOpacity(0.70), .weight = 700});
  return PartyEmojiCell(text, label, 20, 34, 20, std::move(onTap), plus);
}

ui::Ref ReplyButton(std::function<void()> onTap) {
  const std::string reply = tr("Reply");
  ui::Ref cell = ui::Box(
      {.height = 36, .decoration = {.radius = 12}, .alignment = ui::Alignment::center},
      ui::Row(
          {.mainAxis = ui::MainAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::max},
          {AppIcon(PartyDockIcons::reply, {.size = 16, .stroke = 2, .color = kWhite.withOpacity(0.85)}), ui::Gap(8),
           ui::Text(reply, {.style = AppTypography::body(13, {.color = kWhite.withOpacity(0.85), .weight = 600})})}));
  return Tactile({.onTap = std::move(onTap), .scale = 0.98, .semanticLabel = reply}, cell, ui::Key("message-reply"));
}

// The title is trimmed first, so one of blanks only counts as missing. A "watch_party" reference
// without a title reads "🎬 started watching together", and a reference that is neither that nor a
// party card falls through to the last line.
std::string refText(const MessageRef& ref) {
  const std::string title = trimText(ref.title.value_or(""));
  if (ref.type == "watch_party") return "🎬 started watching " + (title.empty() ? std::string("together") : title);
  if (ref.isPartyCard()) return trf("🎞️ The party's card · {0}", {title.empty() ? tr("Watch party") : title});
  return "🎬 " + (title.empty() ? std::string("Shared") : title);
}

// Callbacks read view().options when they run instead of keeping a reference from build, because a
// rebuild can bring a new view in the meantime.
class MessageState : public ui::State<PartyChatMessage> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const PartyChatMessageOptions& o = view().options;
    const CircleMessage& m = o.message;
    const auto side = o.own ? ui::CrossAxisAlignment::end : ui::CrossAxisAlignment::start;
    ui::Refs content;
    if (!o.own)
      content.push_back(line(m.author.label(), AppTypography::body(12.5, {.color = o.authorColor, .weight = 700})));
    if (m.ref) content.push_back(reference(cx, *m.ref));
    // Empty when createdAt can't be read. The row then simply has no clock, both inside the bubble
    // and on the line used when there is no body.
    const std::string time = partyClock(m.createdAt, platform::uses24HourClock());
    if (m.body && !m.body->empty()) {
      content.push_back(bubble(time));
    } else if (!time.empty()) {
      content.push_back(ui::Padding(
          {.top = 2}, ui::Text(time, {.style = AppTypography::body(10.5, {.color = kWhite.withOpacity(0.55)})})));
    }
    if (!m.reactions.empty()) {
      ui::Refs chips;
      // Each chip captures its emoji and the opposite of its present state by value: a tap on
      // one's own reaction sends false and takes it away, a tap on another's sends true and joins
      // it.
      for (const MessageReaction& r : m.reactions)
        chips.push_back(ReactionChip(r, o.ownColor, [this, emoji = r.emoji, on = !r.mine] {
          if (view().options.onReact) view().options.onReact(emoji, on);
        }));
      content.push_back(ui::Padding(
          {.top = 4},
          ui::Wrap(
              {.spacing = 4, .runSpacing = 4, .alignment = o.own ? ui::WrapAlignment::end : ui::WrapAlignment::start},
              std::move(chips))));
    }
    if (_open) content.push_back(picker());
    ui::Ref column =
        ui::ConstrainedBox(ui::Constraints{.maxWidth = 300},
                           ui::Column({.crossAxis = side, .mainAxisSize = ui::MainAxisSize::min}, std::move(content)));
    ui::Refs row;
    if (!o.own)
      row.insert(row.end(),
                 {ui::Padding({.top = 16}, Avatar(m.author.image, m.author.label(), o.authorColor)), ui::Gap(8)});
    row.push_back(ui::Flexible(column));
    // The container is there with a transparent colour even when not highlighted, so the highlight
    // fades in and out instead of jumping.
    return ui::AnimatedContainer(
        {.padding = ui::Insets::symmetric(10, 4),
         .decoration = {.color = o.highlighted ? kWhite.withOpacity(0.10) : ui::Color::transparent, .radius = 12}},
        {.durationMs = 300},
        ui::Row({.mainAxis = o.own ? ui::MainAxisAlignment::end : ui::MainAxisAlignment::start,
                 .crossAxis = ui::CrossAxisAlignment::start},
                std::move(row)));
  }

 private:
  ui::Ref reference(ui::Context&, const MessageRef& ref) {
    ui::Ref pill = ui::Box({.margin = {.top = 2, .bottom = 4},
                            .padding = ui::Insets::symmetric(10, 4),
                            .decoration = {.color = kWhite.withOpacity(0.08), .radius = 16}},
                           line(refText(ref), AppTypography::body(12, {.color = kWhite.withOpacity(0.55)})));
    // Only the party's card opens something when tapped; other references are a plain label.
    if (!ref.isPartyCard()) return pill;
    return Tactile({.onTap = [this, code = ref.code.value_or("")] { openRecap(code); }, .semanticLabel = refText(ref)},
                   pill, ui::Key("message-party-card"));
  }

  void openRecap(const std::string& code) {
    // The door is a function that may not be set, in which case a tap on the card does nothing.
    if (!WatchPartyDoors::openPartyRecap) return;
    base::spawn(WatchPartyDoors::openPartyRecap(context(), code, std::nullopt, false));
  }

  // Needs a message with a body, since it dereferences it; build() checks for a non-empty one
  // before calling.
  ui::Ref bubble(const std::string& time) {
    const PartyChatMessageOptions& o = view().options;
    const CircleMessage& m = o.message;
    const ui::Ref body = ui::Text(*m.body, {.style = AppTypography::prose(kDark, 14)});
    const ui::Ref clock = ui::Text(time, {.style = AppTypography::body(10.5, {.color = kDark.withOpacity(0.55)})});
    // The clock sits beside the text when both fit in the width and drops to a line of its own
    // when they don't.
    ui::Ref flow =
        ui::Wrap({.spacing = 8, .alignment = ui::WrapAlignment::end, .crossAxis = ui::CrossAxisAlignment::end},
                 time.empty() ? ui::Refs{body} : ui::Refs{body, clock});
    if (m.replyTo) {
      // Stays empty when the options have no onJump, which makes Quote leave out the tap.
      std::function<void()> jump;
      if (o.onJump) jump = [this, id = m.replyTo->id] { view().options.onJump(id); };
      flow = ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                        {Quote(*m.replyTo, std::move(jump)), ui::Gap(5), flow});
    }
    // The one tighter corner changes place with the side of the row on which the bubble stands.
    const ui::Radius corners = o.own ? ui::Radius(18, 18, 6, 18) : ui::Radius(18, 18, 18, 6);
    ui::Ref box = ui::Box(
        {.padding = ui::Insets::symmetric(12, 8), .decoration = {.color = o.authorColor, .radius = corners}}, flow);
    // A double tap goes through _pick like a choice in the picker, so a second one takes the heart
    // away again.
    box = ui::GestureDetector({.onSecondaryTap = [this] { _togglePicker(); },
                               .onDoubleTap = [this] { _pick(kHeart); },
                               .onLongPress = [this] { _togglePicker(); }},
                              box);
    // Offers the long press as a semantics action too, so assistive technology can open the picker
    // without performing the gesture.
    return ui::Semantics(
        {.hint = tr("Long press to react or reply"), .actions = {.longPress = [this] { _togglePicker(); }}}, box);
  }

  // Shows either the full grid or a row of eight equal cells, the last of which switches to the
  // grid. The reply button belongs to the quick row only, and is there only when the options have
  // onReply.
  ui::Ref picker() {
    const PartyChatMessageOptions& o = view().options;
    ui::Ref inside;
    if (_full) {
      inside = PartyEmojiGrid({.onPick = [this](const std::string& e) { _pick(e); }, .size = 20});
    } else {
      ui::Refs cells;
      const std::vector<std::string> quick = quickReactions();
      // Reads the first seven entries without a size check, so quickReactions() must return at
      // least seven.
      for (std::size_t i = 0; i < 7; ++i)
        cells.push_back(ui::Expanded(EmojiButton(quick[i], "React " + quick[i], [this, e = quick[i]] { _pick(e); })));
      cells.push_back(ui::Expanded(EmojiButton("+", "More reactions", [this] {
        setState([&] { _full = true; });
        // The grid changes the row's height, so the row has to be brought into view once more.
        _keepInView();
      })));
      ui::Refs rows{ui::Row(std::move(cells))};
      if (o.onReply)
        rows.push_back(ReplyButton([this] {
          // Closes the picker before handing over, as the reply goes on in the composer.
          setState([&] { _open = false; });
          view().options.onReply();
        }));
      inside = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                          std::move(rows));
    }
    return ui::Box(
        {.constraints = ui::Constraints{.maxWidth = 300},
         .margin = {.top = 6},
         .padding = ui::Insets::all(4),
         .decoration = {.color = kPicker, .radius = 18, .border = ui::Border::all(kWhite.withOpacity(0.10), 1)}},
        ui::Keyed(ui::Key("message-picker"), inside));
  }

  // Resets _full on opening and closing alike, so the picker comes up with the quick row each
  // time. Only opening makes the row taller, so only then is it scrolled into view.
  void _togglePicker() {
    setState([&] {
      _open = !_open;
      _full = false;
    });
    if (_open) _keepInView();
  }

  void _pick(const std::string& emoji) {
    const PartyChatMessageOptions& o = view().options;
    bool mine = false;
    // Looks for the viewer's own reaction with this emoji to pick the direction. With 👍 already
    // theirs, onReact gets false and it is removed; if only others used it, or nobody did, it gets
    // true.
    for (const MessageReaction& r : o.message.reactions) mine = mine || (r.emoji == emoji && r.mine);
    if (o.onReact) o.onReact(emoji, !mine);
    setState([&] {
      _open = false;
      _full = false;
    });
  }

  // After the next frame: the least scroll that shows the whole row (its top when it is taller than the list).
  void _keepInView() {
    // The opened picker has no size until the next layout, so measuring now would use the old
    // height. The row can be gone by the time the callback runs, which is why the guard is tested
    // before anything of this is touched.
    auto alive = _alive.guard();
    context().stage().scheduler().addPostFrameCallback([this, alive] {
      if (!alive || !mounted()) return;
      ui::ScrollController* scroll = ui::scrollControllerOf(context());
      // A row outside a scrollable, or in one that isn't attached yet, is left alone.
      if (!scroll || !scroll->hasClients()) return;
      ui::ensureVisible(context());
    });
  }

  bool _open = false, _full = false;
  base::AliveFlag _alive;
};

}  // namespace

std::unique_ptr<ui::StateBase> PartyChatMessage::createState() const { return std::make_unique<MessageState>(); }

// Gives the local time of day in the chosen clock format, or an empty string when createdAt can't
// be read, which callers take to mean that no clock is drawn.
std::string partyClock(const std::string& createdAt, bool twentyFourHours) {
  const std::optional<LocalTime> t = localTimeOf(createdAt);
  return t ? platform::timeOfDay(t->hour, t->minute, twentyFourHours) : std::string();
}

}  // namespace bl::party
