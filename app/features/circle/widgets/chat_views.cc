#include "features/circle/widgets/chat_views.h"

#include <glib.h>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/retry_button.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/text.h"
#include "ui/tooltip/tooltip.h"

namespace bl {

namespace {

ui::Ref note(ui::Context& cx, const std::string& text, double size = 13) {
  return ui::Text(text,
                  {.style = AppTypography::body(size, {.color = c(cx).mutedText}), .align = ui::TextAlign::center});
}

ui::Ref centred(ui::Refs children) {
  return ui::Center(ui::Padding(
      {.all = 24}, ui::Column({.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
                              std::move(children))));
}

}  // namespace

ui::Ref CirclePill(const std::string& label, std::function<void()> onTap, const std::string& key,
                   const std::string& tooltip) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& p = c(cx);
    const bool enabled = static_cast<bool>(onTap);
    ui::Ref pill = ui::Box(
        {.padding = ui::Edges{.horizontal = 12, .vertical = 7},
         .decoration = {.color = p.card, .radius = ui::Radius(16), .border = ui::Border::all(p.line, 1)}},
        ui::Text(label, {.style = AppTypography::body(13, {.color = enabled ? p.text : p.mutedText}), .maxLines = 1}));
    ui::Ref tappable =
        ui::Semantics({.flags = {.enabled = enabled}}, Tactile({.onTap = onTap, .semanticLabel = label}, pill));
    if (!tooltip.empty()) tappable = ui::Tooltip({.message = tooltip}, tappable);
    return ui::Keyed(ui::Key(key), tappable);
  });
}

ui::Ref ChatSkeleton() {
  return ui::Semantics(
      {.label = tr("Loading messages"), .role = ui::SemanticsRole::progress},
      ui::Padding({.all = 16}, ui::Column({.crossAxis = ui::CrossAxisAlignment::start},
                                          {ui::make<Skeleton>(220, 38), ui::Gap(10), ui::make<Skeleton>(160, 38),
                                           ui::Gap(10), ui::make<Skeleton>(260, 38)})));
}

ui::Ref ChatFailed(std::function<void()> retry) {
  return ui::Builder([=](ui::Context& cx) {
    return centred({ui::Text(tr("This chat didn't load"), {.style = AppTypography::head(17, {.color = c(cx).text})}),
                    ui::Gap(6), note(cx, tr("Check your connection and try again.")), ui::Gap(14),
                    ui::Keyed(ui::Key("chat-retry"), RetryButton({.onPressed = retry, .label = tr("Retry")}))});
  });
}

ui::Ref ChatEmpty() {
  return ui::Builder([](ui::Context& cx) {
    return centred({ui::Text(tr("No messages yet"), {.style = AppTypography::head(17, {.color = c(cx).text})}),
                    ui::Gap(6), note(cx, tr("Say hello or share a title."))});
  });
}

ui::Ref EarlierButton(bool busy, std::function<void()> onTap) {
  return ui::Padding({.vertical = 8}, ui::Center(CirclePill(busy ? tr("Loading…") : tr("Earlier messages"),
                                                            busy ? nullptr : onTap, "chat-earlier")));
}

ui::Ref SeenBy(const std::vector<SocialUser>& people, bool dm) {
  return ui::Builder([=](ui::Context& cx) -> ui::Ref {
    if (people.empty()) return ui::Gap(12);
    std::vector<std::string> names;
    for (const SocialUser& u : people) names.push_back(u.label());
    const std::string text = dm ? tr("Seen") : trf("Seen by {0}", {joinText(names, ", ")});
    return ui::Keyed(ui::Key("chat-seen-by"),
                     ui::Padding({.horizontal = 16, .vertical = 8},
                                 ui::Align({.alignment = ui::Alignment::centerRight}, note(cx, text, 12))));
  });
}

ui::Ref DaySeparator(const CalendarDay& day) {
  return ui::Builder([=](ui::Context& cx) {
    GDateTime* d = g_date_time_new_local(day.year, day.month, day.day, 0, 0, 0);
    gchar* text = d ? g_date_time_format(d, "%a %e %b %Y") : nullptr;
    const std::string label = text ? trimText(text) : std::string();
    g_free(text);
    if (d) g_date_time_unref(d);
    return ui::Semantics({.label = label, .role = ui::SemanticsRole::heading},
                         ui::Padding({.vertical = 10}, ui::Center(note(cx, label, 12))));
  });
}

ui::Ref SystemLine(const CircleMessage& m) {
  return ui::Builder([line = m.systemLine.value_or("")](ui::Context& cx) {
    return ui::Padding({.vertical = 6}, ui::Center(note(cx, line, 12)));
  });
}

namespace {

ui::Ref reactionChips(const BubbleOptions& o, const AppColors& p) {
  ui::Refs chips;
  for (const MessageReaction& r : o.message->reactions) {
    const std::string label = r.emoji + " " + std::to_string(r.count);
    auto react = o.onReact;
    chips.push_back(ui::Semantics(
        {.flags = {.toggled = r.mine}},
        Tactile(
            {.onTap = [react, emoji = r.emoji, mine = r.mine] { react(emoji, !mine); },
             .semanticLabel = label,
             .semanticRole = ui::SemanticsRole::toggleButton,
             .toggled = r.mine},
            ui::Box({.padding = ui::Edges{.horizontal = 8, .vertical = 3},
                     .decoration = {.color = r.mine ? p.brand.withOpacity(0.2) : p.muted, .radius = ui::Radius(12)}},
                    ui::Text(label, {.style = AppTypography::body(12, {.color = p.text})})))));
  }
  return ui::Wrap({.spacing = 4, .runSpacing = 4}, std::move(chips));
}

ui::Ref pollCard(const BubbleOptions& o, const AppColors& p) {
  const MessagePoll& poll = *o.message->poll;
  ui::Refs rows{ui::Text(poll.question, {.style = AppTypography::head(14, {.color = p.text})})};
  for (std::size_t i = 0; i < poll.options.size(); ++i) {
    const auto at = static_cast<std::int64_t>(i);
    const bool mine = poll.myVote == at;
    const std::string label = poll.options[i].label + " · " + std::to_string(poll.options[i].votes);
    auto vote = o.onVote;
    rows.push_back(ui::Gap(6));
    rows.push_back(ui::Keyed(
        ui::Key("poll-" + std::to_string(o.message->id) + "-" + std::to_string(i)),
        ui::Semantics({.flags = {.selected = mine}},
                      Tactile({.onTap = [vote, at, mine] { vote(mine ? std::nullopt : std::optional(at)); },
                               .semanticLabel = label,
                               .selected = mine},
                              ui::Box({.padding = ui::Edges{.horizontal = 10, .vertical = 6},
                                       .decoration = {.color = mine ? p.brand.withOpacity(0.25) : p.muted,
                                                      .radius = ui::Radius(8)}},
                                      ui::Text(label, {.style = AppTypography::body(13, {.color = p.text})}))))));
  }
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                    std::move(rows));
}

}  // namespace

ui::Ref Bubble(BubbleOptions o) {
  return ui::Builder([o](ui::Context& cx) {
    const AppColors& p = c(cx);
    const CircleMessage& m = *o.message;
    ui::Refs inside;
    if (o.showName)
      inside.push_back(ui::Text(m.author.label(), {.style = AppTypography::body(12, {.color = p.mutedText})}));
    if (m.replyTo)
      inside.push_back(ui::Text("↪ " + m.replyTo->author + ": " + m.replyTo->excerpt,
                                {.style = AppTypography::body(12, {.color = p.mutedText}),
                                 .maxLines = 1,
                                 .overflow = ui::TextOverflow::ellipsis}));
    if (m.hasBody()) inside.push_back(ui::Text(*m.body, {.style = AppTypography::prose(p.text, 14)}));
    if (m.ref && !m.poll)
      inside.push_back(ui::Text((m.isWatch() ? tr("Watch together") + ": " : std::string()) + m.ref->title.value_or(""),
                                {.style = AppTypography::head(14, {.color = p.text})}));
    if (m.poll) inside.push_back(pollCard(o, p));
    if (m.editedAt)
      inside.push_back(ui::Text(tr("edited"), {.style = AppTypography::body(11, {.color = p.mutedText})}));
    ui::Ref bubble =
        ui::Box({.constraints = ui::Constraints{.maxWidth = 460},
                 .padding = ui::Edges{.horizontal = 12, .vertical = 8},
                 .decoration = {.color = o.own ? p.brand.withOpacity(0.28) : p.card, .radius = ui::Radius(14)}},
                ui::Column({.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                           std::move(inside)));
    bubble = Tactile({.onTap = o.onTap,
                      .onLongPress = o.onTap,
                      .onSecondaryTapUp = o.onSecondary,
                      .semanticLabel = m.author.label() + ": " + m.excerpt()},
                     bubble);
    ui::Refs column{bubble};
    if (!m.reactions.empty()) {
      column.push_back(ui::Gap(3));
      column.push_back(reactionChips(o, p));
    }
    ui::Ref body = ui::Column({.crossAxis = o.own ? ui::CrossAxisAlignment::end : ui::CrossAxisAlignment::start,
                               .mainAxisSize = ui::MainAxisSize::min},
                              std::move(column));
    ui::Ref face = o.showFace ? CircleFace(28, m.author.image, upperText(m.author.label().substr(0, 1)))
                              : ui::Sized({.width = 28});
    ui::Refs row;
    if (!o.own) row = {face, ui::Gap(8)};
    row.push_back(ui::Flexible(body));
    return ui::Keyed(ui::Key("message-" + std::to_string(m.id)),
                     ui::Padding({.horizontal = 12, .vertical = 2},
                                 ui::Row({.mainAxis = o.own ? ui::MainAxisAlignment::end : ui::MainAxisAlignment::start,
                                          .crossAxis = ui::CrossAxisAlignment::end},
                                         std::move(row))));
  });
}

ui::Ref ComposerMode(bool editing, const std::string& author, const std::string& excerpt,
                     std::function<void()> cancel) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& p = c(cx);
    const std::string title = editing ? tr("Editing") : trf("Replying to {0}", {author});
    return ui::Keyed(
        ui::Key("composer-mode"),
        ui::Padding({.horizontal = 12, .vertical = 6},
                    ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                            {ui::Expanded(ui::Column(
                                 {.crossAxis = ui::CrossAxisAlignment::start},
                                 {ui::Text(title, {.style = AppTypography::head(12, {.color = p.brand})}),
                                  ui::Text(excerpt, {.style = AppTypography::body(12, {.color = p.mutedText}),
                                                     .maxLines = 1,
                                                     .overflow = ui::TextOverflow::ellipsis})})),
                             CirclePill(tr("Cancel"), cancel, "composer-mode-cancel")})));
  });
}

ui::Ref PassNote(const std::string& text) {
  return ui::Builder([=](ui::Context& cx) {
    return ui::Keyed(ui::Key("pass-note"),
                     ui::Padding({.horizontal = 12, .vertical = 6},
                                 ui::Text(text, {.style = AppTypography::body(12, {.color = c(cx).mutedText})})));
  });
}

ui::Ref SendButton(bool busy, bool editing, std::function<void()> onTap) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& p = c(cx);
    const bool enabled = static_cast<bool>(onTap);
    ui::Ref mark = busy ? Spinner(16, p.onPrimary)
                        : ui::Text(editing ? "✓" : "➤", {.style = AppTypography::body(15, {.color = p.onPrimary})});
    ui::Ref disc = ui::Box({.width = 38,
                            .height = 38,
                            .decoration = {.color = enabled || busy ? p.ring : p.muted, .shape = ui::Shape::circle},
                            .alignment = ui::Alignment::center},
                           mark);
    const std::string label = editing ? tr("Save edit") : tr("Send");
    ui::Ref button =
        ui::Semantics({.flags = {.enabled = enabled}}, Tactile({.onTap = onTap, .semanticLabel = label}, disc));
    return ui::Keyed(ui::Key("composer-send"), ui::Tooltip({.message = tr("Send")}, button));
  });
}

ui::Ref RenameNudge(std::int64_t films, const std::string& name, std::function<void()> rename,
                    std::function<void()> keep) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& p = c(cx);
    ui::Ref words = ui::Column(
        {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
        {ui::Text(trf("This circle has watched {0} films now", {std::to_string(films)}),
                  {.style = AppTypography::head(14, {.color = p.text})}),
         ui::Gap(2),
         ui::Text(trf("It's still called {0}. Give it a name of its own?", {name}),
                  {.style = AppTypography::body(12.5, {.color = p.mutedText})})});
    return ui::Keyed(
        ui::Key("rename-nudge"),
        ui::Padding({.horizontal = 12, .vertical = 8},
                    ui::Box({.padding = ui::Edges{.horizontal = 12, .vertical = 10},
                             .decoration = {.color = p.ring.withOpacity(0.10),
                                            .radius = ui::Radius(14),
                                            .border = ui::Border::all(p.ring.withOpacity(0.30), 1)}},
                            ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                                    {ui::Expanded(words), ui::Gap(8), CirclePill(tr("Rename"), rename, "nudge-rename"),
                                     ui::Gap(6), CirclePill(tr("Keep it"), keep, "nudge-keep")}))));
  });
}

}  // namespace bl
