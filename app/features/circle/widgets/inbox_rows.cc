/*
 * Draws the inbox list and the views that stand in for it while it loads, fails, is empty or has
 * nothing selected. The activity, circle and person rows gather their values into a RowParts and
 * pass it to row(), which alone decides the layout, the unread badge and the spoken label. The
 * failed, empty and unselected views share stateColumn() in the same way. Nothing here keeps
 * state: data comes in as arguments and taps leave through the callbacks. Theme colours are read
 * inside a Builder, since they need a context.
 */
#include "features/circle/widgets/inbox_rows.h"

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "features/circle/data/circle_activity.h"
#include "features/circle/data/circle_time.h"
#include "features/circle/widgets/circle_avatars.h"
#include "features/circle/widgets/circle_icons.h"
#include "features/shell/desktop_shell.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// What one inbox row shows. Parts left at their defaults take no room: an empty trailing, an
// unread of 0 and a null pill are skipped, while the title and subtitle are always laid out. An
// unset titleColor means the theme's text colour.
struct RowParts {
  ui::Ref leading;
  std::string title;
  std::optional<ui::Color> titleColor;
  std::string subtitle;
  std::string trailing;
  std::int64_t unread = 0;
  ui::Ref pill;
  std::function<void()> onTap;
  // Unset and false both paint a transparent ground, but the value is handed to Tactile as it is,
  // so the two remain distinct there.
  std::optional<bool> selected;
  std::string key;
};

ui::Ref row(RowParts r) {
  // The parts are captured by value because the builder runs after this function has returned.
  // They are const inside it, so handles are copied into the line and r stays whole for another
  // build.
  return ui::Builder([r](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    ui::Refs right;
    if (!r.trailing.empty())
      right.push_back(ui::Text(r.trailing, {.style = AppTypography::body(11, {.color = p.mutedText})}));
    if (r.unread > 0) {
      right.push_back(ui::Gap(4));
      right.push_back(ui::Box({.padding = ui::Edges{.horizontal = 6, .vertical = 1},
                               .decoration = {.color = p.ring, .radius = ui::Radius(9)}},
                              ui::Text(unreadText(r.unread),
                                       {.style = AppTypography::head(10.5, {.color = p.background, .weight = 700})})));
    }
    // The texts sit in the Expanded part, so a long title is cut with an ellipsis instead of
    // pushing the time, badge or pill out of the row.
    ui::Refs line{r.leading, ui::Gap(12),
                  ui::Expanded(ui::Column(
                      {.mainAxis = ui::MainAxisAlignment::center, .crossAxis = ui::CrossAxisAlignment::start},
                      {ui::Text(r.title, {.style = AppTypography::head(15, {.color = r.titleColor.value_or(p.text),
                                                                            .weight = 700}),
                                          .maxLines = 1,
                                          .overflow = ui::TextOverflow::ellipsis}),
                       ui::Gap(2),
                       ui::Text(r.subtitle, {.style = AppTypography::body(12.5, {.color = p.mutedText}),
                                             .maxLines = 1,
                                             .overflow = ui::TextOverflow::ellipsis})}))};
    if (!right.empty()) {
      line.push_back(ui::Gap(8));
      line.push_back(ui::Column({.mainAxis = ui::MainAxisAlignment::center, .crossAxis = ui::CrossAxisAlignment::end,
                                 .mainAxisSize = ui::MainAxisSize::min},
                                std::move(right)));
    }
    if (r.pill) {
      line.push_back(ui::Gap(8));
      line.push_back(r.pill);
    }
    std::string label = r.title;
    // The label speaks the exact number where the badge is capped: with 120 unread, "Film club" is
    // read as "Film club, 120 unread" while the badge shows "99+".
    if (r.unread > 0) label += ", " + trf("{0} unread", {r.unread});
    ui::Ref body = ui::Box({.height = kInboxRowHeight,
                            .padding = ui::Edges{.horizontal = 16},
                            .decoration = {.color = r.selected.value_or(false) ? p.muted : ui::Color::transparent}},
                           ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, std::move(line)));
    return Tactile({.onTap = r.onTap, .scale = 0.99, .semanticLabel = label, .selected = r.selected}, body,
                   ui::Key(r.key));
  });
}

// Shared body of the full-size states: icon, title, line, then whatever the caller adds in after,
// such as a gap and a button. The caller supplies its own leading gap there, so a state without a
// button has no stray space at the end.
ui::Ref stateColumn(ui::Context& cx, ui::Color iconColor, const std::string& title, const std::string& line,
                    ui::Refs after = {}) {
  const AppColors& p = c(cx);
  ui::Refs col{AppIcon(CircleIcons::people, {.size = 40, .stroke = 1.4, .color = iconColor}), ui::Gap(14),
               ui::Text(title, {.style = AppTypography::head(18, {.color = p.text}), .align = ui::TextAlign::center}),
               ui::Gap(6),
               ui::Text(line, {.style = AppTypography::body(13.5, {.color = p.mutedText}),
                               .align = ui::TextAlign::center})};
  for (ui::Ref& a : after) col.push_back(std::move(a));
  return ui::Padding({.horizontal = 24, .vertical = 24},
                     ui::Column({.crossAxis = ui::CrossAxisAlignment::center, .mainAxisSize = ui::MainAxisSize::min},
                                std::move(col)));
}

}  // namespace

// Caps at three characters for counts from zero up: 99 gives "99", 100 gives "99+". Zero would
// give "0", so row() tests the count before calling.
std::string unreadText(std::int64_t count) { return count >= 100 ? std::string("99+") : std::to_string(count); }

std::string circleRowSubtitle(const CircleListItem& item) {
  // The films check must come before front(), which is undefined on an empty vector. A direct
  // chat, or a live circle with no films, falls through to the item's own subtitle.
  if (!item.isDm() && item.live && !item.films.empty()) {
    const auto& title = item.films.front().title;
    return trf("Watching now · {0}", {title && !title->empty() ? *title : tr("a film")});
  }
  return item.subtitle();
}

// Friendship is tested first, so it wins over followsMe. The verb opens the last sentence but
// falls mid-sentence for friends, hence the lower case there: with "Tap", a premium friend reads
// "Friends · tap to chat · Premium".
std::string personSubtitle(const SocialUser& person, const std::string& verb) {
  std::string text;
  if (person.friends) text = trf("Friends · {0} to chat", {lowerText(verb)});
  else if (person.followsMe) text = tr("Follows you · send 1 message");
  else text = trf("{0} to send 1 message", {verb});
  if (person.premium) text += " · " + tr("Premium");
  return text;
}

ui::Ref InboxActivityRow(const std::optional<ActivityItem>& latest, std::function<void()> onTap) {
  return ui::Builder([latest, onTap](ui::Context& cx) {
    const AppColors& p = c(cx);
    // Without a latest item this text stands and trailing stays empty, so row() leaves out the
    // right column altogether.
    std::string subtitle = tr("Nothing new");
    if (latest) subtitle = (latest->actor ? latest->actor->label() : std::string("Someone")) + " " + activityPhrase(*latest);
    ui::Ref bell = ui::Box({.width = 44,
                            .height = 44,
                            .decoration = {.color = p.ring.withOpacity(0.15), .shape = ui::Shape::circle},
                            .alignment = ui::Alignment::center},
                           AppIcon(CircleIcons::bell, {.size = 20, .stroke = 1.8, .color = p.ring}));
    return row({.leading = bell,
                .title = tr("Activity"),
                .titleColor = p.ring,
                .subtitle = subtitle,
                .trailing = latest ? activityAgo(*latest) : std::string(),
                .onTap = onTap,
                .key = "circles-activity"});
  });
}

ui::Ref InboxCircleRow(const CircleListItem& item, bool selected, std::function<void()> onTap) {
  ui::Ref leading = item.isDm() ? CircleFace(44, item.image, item.initial())
                                : CircleCrestView({.size = 44,
                                                   .name = item.name,
                                                   .image = item.image,
                                                   .films = item.films,
                                                   .filmCount = item.filmCount,
                                                   .live = item.live});
  // An unselected row passes nullopt and not false, so it carries no selected state at all. No
  // Builder is needed here because row() brings its own.
  return row({.leading = leading,
              .title = item.name,
              .subtitle = circleRowSubtitle(item),
              .trailing = item.lastAt ? agoText(*item.lastAt) : std::string(),
              .unread = item.unread,
              .onTap = std::move(onTap),
              .selected = selected ? std::optional(true) : std::nullopt,
              .key = "circle-row-" + std::to_string(item.id)});
}

ui::Ref InboxPersonRow(PersonRowOptions o) {
  return ui::Builder([o](ui::Context& cx) {
    const SocialUser& u = o.person;
    ui::Ref pill;
    // Friends get no pill. Someone already followed gets a "Following" pill with no tap handler;
    // the others get the primary one, worded "Follow back" if they follow the user. Only that last
    // pill takes busy and onFollow, and both kinds share the key "follow-" plus the id.
    if (!u.friends) {
      if (u.following)
        pill = ActionPill({.label = tr("Following"), .key = "follow-" + u.id});
      else
        pill = ActionPill({.label = u.followsMe ? tr("Follow back") : tr("Follow"),
                           .primary = true,
                           .busy = o.busy,
                           .onTap = o.onFollow,
                           .key = "follow-" + u.id});
    }
    return row({.leading = CircleFace(44, u.image, u.initial()),
                .title = u.label(),
                .subtitle = personSubtitle(u, DesktopShell::tap(cx)),
                .pill = pill,
                .onTap = o.onTap,
                .key = "person-row-" + u.id});
  });
}

// The placeholders repeat the real row's height, side padding, 44 wide picture and gap of 12, so
// the content does not shift when the list arrives. Line widths alternate between even and odd
// rows to look less uniform.
ui::Ref InboxSkeleton() {
  ui::Refs rows;
  for (int i = 0; i < 8; ++i) {
    const bool even = i % 2 == 0;
    rows.push_back(ui::Box(
        {.height = kInboxRowHeight, .padding = ui::Edges{.horizontal = 16}},
        ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                {ui::make<Skeleton>(44, 44, 22), ui::Gap(12),
                 ui::Expanded(ui::Column(
                     {.mainAxis = ui::MainAxisAlignment::center, .crossAxis = ui::CrossAxisAlignment::start},
                     {ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = even ? 0.34 : 0.46, .height = 12}),
                      ui::Gap(8),
                      ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = even ? 0.62 : 0.52, .height = 10})})),
                 ui::make<Skeleton>(24, 10, 5)})));
  }
  // One label with the progress role covers the whole block.
  return ui::Semantics({.label = tr("Loading circles"), .role = ui::SemanticsRole::progress},
                       ui::make<SkeletonShimmer>(ui::Column({.mainAxisSize = ui::MainAxisSize::min}, std::move(rows))));
}

ui::Ref InboxPill(const std::string& label, double height, std::function<void()> onTap, const std::string& key) {
  // Copying with [=] matters: label and key are references, and the copies keep the strings alive
  // for builds that run after the caller's are gone.
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& p = c(cx);
    return Tactile({.onTap = onTap, .scale = 0.96, .semanticLabel = label},
                   ui::Box({.height = height,
                            .padding = ui::Edges{.horizontal = 20},
                            .decoration = {.color = p.ring, .radius = ui::Radius(height / 2)},
                            .alignment = ui::Alignment::center},
                           ui::Text(label, {.style = AppTypography::head(14, {.color = p.background})})),
                   ui::Key(key));
  });
}

ui::Ref InboxFailed(std::function<void()> retry) {
  return ui::Builder([retry](ui::Context& cx) {
    return stateColumn(cx, c(cx).danger, tr("Couldn't load your circles"), tr("Check your connection and try again."),
                       {ui::Gap(18), InboxPill(tr("Retry"), 42, retry, "circles-retry")});
  });
}

// The signIn callback is used only when signedIn is false; a signed-in user gets text without a
// button.
ui::Ref InboxEmpty(bool signedIn, std::function<void()> signIn) {
  return ui::Builder([signedIn, signIn](ui::Context& cx) {
    const AppColors& p = c(cx);
    if (signedIn) return stateColumn(cx, p.mutedText, tr("Circles"), tr("Circles you start with people you know collect here."));
    return stateColumn(cx, p.mutedText, tr("Circles are yours alone"), tr("Sign in to see your circles."),
                       {ui::Gap(18), InboxPill(tr("Sign in"), 44, signIn, "circles-sign-in")});
  });
}

ui::Ref NoCircleSelected() {
  return ui::Builder([](ui::Context& cx) {
    // The pane's own ground: nothing of the page under it shows through.
    return ui::Box({.decoration = {.color = c(cx).background}},
                   ui::Center(stateColumn(cx, c(cx).mutedText, tr("Pick a circle"), tr("Your conversations open here."))));
  });
}

// No maxLines is set, unlike in the rows, so a long note is not held to one line.
ui::Ref InboxNote(const std::string& text) {
  return ui::Builder([text](ui::Context& cx) {
    return ui::Padding({.all = 24}, ui::Center(ui::Text(text, {.style = AppTypography::body(13.5, {.color = c(cx).mutedText}),
                                                               .align = ui::TextAlign::center})));
  });
}

}  // namespace bl
