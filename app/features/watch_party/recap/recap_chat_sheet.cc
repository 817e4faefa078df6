/*
 * Draws a still of a party's chat at one recap moment, stacked from header, tabs, chat lines,
 * quick reactions and message field. RecapSheet::build picks the moment by index from the shared
 * recap, looks up the viewer's colour among the party's people, and passes each chat line through
 * message to get what a PartyChatMessage row takes. The header, tabs and field have fixed content,
 * and the chat takes the height they leave. Controls are plain boxes without handlers, and the
 * rows get a reaction callback that does nothing.
 */
#include "features/watch_party/recap/recap_chat_sheet.h"

#include <ctime>

#include "core/theme/app_typography.h"
#include "features/watch_party/data/watch_party_api.h"
#include "features/watch_party/recap/recap_icons.h"
#include "features/watch_party/widgets/party_chat_message.h"
#include "ui/decoration.h"
#include "ui/gradient_mask.h"
#include "ui/layout.h"

namespace bl::party {

namespace {

constexpr ui::Color kWhite{0xFFFFFFFF};
constexpr ui::Color kSurface{0xFF0D0D10};
// Stays in use when there is no viewer id or when that id is not among the party's people.
constexpr ui::Color kViewerFallback{0xFF4FC3F7};

// Formats milliseconds since the epoch as UTC text, whatever the machine's time zone. For example,
// 61005 splits into 61 seconds and 5 milliseconds, and the text ends in "00:01:01.005Z".
std::string isoUtc(std::int64_t ms) {
  const auto t = static_cast<std::time_t>(ms / 1000);
  std::tm utc{};
  gmtime_r(&t, &utc);
  // A four-digit year gives 24 characters and the terminator; snprintf stops at the buffer's end
  // if the numbers are wider.
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, int(((ms % 1000) + 1000) % 1000));
  return buf;
}

// The border is kept in both states and only its opacity changes, from 0.12 to 0 when selected.
ui::Ref chip(const std::string& label, bool selected) {
  return ui::Box({.padding = ui::Insets::symmetric(12, 6),
                  .decoration = {.color = selected ? kWhite : kWhite.withOpacity(0.06),
                                 .radius = ui::Radius(16),
                                 .border = ui::Border::all(kWhite.withOpacity(selected ? 0 : 0.12), 1)}},
                 ui::Text(label, {.style = AppTypography::body(12, {.color = selected ? ui::Color(0xFF111111) : kWhite,
                                                                   .weight = 600})}));
}

}  // namespace

// The index serves as the message's id, so it is unique only within one moment's chat. Absent user
// ids and times become empty strings.
CircleMessage RecapSheet::message(const RecapLine& line, std::int64_t index) {
  CircleMessage m;
  m.id = index;
  m.userId = line.userId.value_or("");
  m.author = SocialUser{.id = m.userId, .name = line.name};
  m.kind = "text";
  m.createdAt = line.at ? isoUtc(*line.at) : "";
  // For a line that started a film, body holds the title. It moves into the reference and the
  // message's own body stays empty, so the title is not given twice.
  if (line.started) {
    m.ref = MessageRef{.type = "watch_party", .id = 0, .title = line.body, .live = false, .watching = 0};
  } else {
    m.body = line.body;
  }
  for (const EmojiCount& r : line.reactions) m.reactions.push_back({r.emoji, r.n, false});
  return m;
}

ui::Ref RecapSheet::build(ui::Context& cx) const {
  // The moment index must exist and the recap must not be null; both are used directly.
  const RecapMoment& m = recap->moments[moment];
  // Counts the people of the whole party, not those who wrote in this moment.
  const std::string n = std::to_string(recap->people.size());
  ui::Color viewerColor = kViewerFallback;
  // The first person with the viewer's id decides the colour, which is used for the viewer's own
  // messages and the send button.
  if (viewerId) {
    for (const RecapPerson& p : recap->people) {
      if (p.id == *viewerId) {
        viewerColor = p.color;
        break;
      }
    }
  }
  ui::Ref header = ui::Padding(
      {.left = 16, .top = 14, .right = 16, .bottom = 8},
      ui::Row({ui::Box({.width = 8, .height = 8, .decoration = {.color = ui::Color(0xFFF43F5E), .shape = ui::Shape::circle}}),
               ui::Gap(8),
               ui::Text("Watching together · " + n + " here", {.style = AppTypography::head(16, {.color = kWhite})})}));
  ui::Ref tabs = ui::Padding({.horizontal = 16, .vertical = 4},
                             ui::Row({chip("Chat", true), ui::Gap(8), chip("People · " + n, false)}));
  ui::Refs rows;
  for (std::size_t i = 0; i < m.chat.size(); ++i) {
    const RecapLine& line = m.chat[i];
    rows.push_back(ui::make<PartyChatMessage>(
        PartyChatMessageOptions{.message = message(line, std::int64_t(i)),
                                .own = viewerId && line.userId && *line.userId == *viewerId,
                                .authorColor = line.color,
                                .ownColor = viewerColor,
                                .onReact = [](const std::string&, bool) {}},
        ui::Key(std::int64_t(i))));
  }
  // The rows are captured by value because the builder runs at layout, after build has returned
  // and its locals are gone. Layout is also when the height is known, which the fade needs.
  ui::Ref chat = ui::LayoutBuilder([rows](ui::Context&, const ui::Constraints& c) {
    // At least 1, so that the divisions below never divide by zero.
    const double h = std::max(1.0, c.maxHeight);
    // Gradient stops are fractions of the height, so fixed distances are divided by h. At h = 360
    // the top 4 units are fully hidden (0.011) and the lines reach full strength at 18 units
    // (0.05). At h = 10, 18 / 10 is held to 1.
    return ui::GradientMask(
        ui::Gradient::linear({ui::Color(0), ui::Color(0), ui::Color(0xFF000000)}, ui::Alignment::topCenter,
                             ui::Alignment::bottomCenter, {0, std::min(1.0, 4 / h), std::min(1.0, 18 / h)}),
        // The column at its natural height, standing on the bottom: the first lines that do not
        // fit are cut off at the top.
        ui::Stack({.clip = true},
                  {ui::Positioned({.left = 0, .right = 0, .bottom = 0},
                                  ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch,
                                              .mainAxisSize = ui::MainAxisSize::min},
                                             rows))}));
  });
  ui::Refs quick;
  for (const std::string& e : quickReactions()) {
    quick.push_back(ui::Expanded(ui::Box({.height = 44, .alignment = ui::Alignment::center},
                                         ui::Text(e, {.style = {.size = 22}, .softWrap = false}))));
  }
  // The plus is Expanded like the emojis, so it gets a share of the row as wide as each of theirs.
  quick.push_back(ui::Expanded(ui::Box({.height = 44, .alignment = ui::Alignment::center},
                                       AppIcon(AppIcons::plus, {.size = 22, .color = kWhite.withOpacity(0.7)}))));
  ui::Ref field = ui::Padding(
      {.left = 12, .top = 4, .right = 12, .bottom = 12},
      ui::Row({ui::Expanded(ui::Box(
                   {.height = 40,
                    .padding = ui::Insets::symmetric(16, 0),
                    .decoration = {.color = kWhite.withOpacity(0.06), .radius = ui::Radius(20)},
                    .alignment = ui::Alignment::centerLeft},
                   ui::Text("Message the party…", {.style = AppTypography::body(14, {.color = kWhite.withOpacity(0.45)})}))),
               ui::Gap(8),
               ui::Box({.width = 40, .height = 40, .decoration = {.color = viewerColor, .shape = ui::Shape::circle},
                        .alignment = ui::Alignment::center},
                       AppIcon(recap_icons::send, {.size = 18, .color = ui::Color(0xFF111111)}))}));
  // The clip keeps the children inside the rounded top corners. Expanded gives the chat a bounded
  // height, which its fade and its standing on the bottom rely on.
  return ui::Box({.decoration = {.color = kSurface, .radius = ui::Radius(20, 20, 0, 0)}, .clip = true},
                 ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                            {header, tabs, ui::Expanded(chat), ui::Row(quick), field}));
}

}  // namespace bl::party
