/*
 * Builds the pieces of a circle's settings: cover tiles, member and search rows, text and danger
 * buttons, and a yes-or-no question. The widgets hold no state; what is selected, busy or allowed
 * comes in with their options, and taps go out through callbacks. Both kinds of person row share
 * personLine and differ in what they put at its end. For the two buttons an empty callback means
 * disabled, which changes both their colour and what a screen reader is told.
 */
#include "features/circle/widgets/settings_rows.h"

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/question_dialog.h"
#include "core/widgets/tactile.h"
#include "features/circle/widgets/circle_avatars.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/progress.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

// Without a film this is the automatic choice, a tile showing the given label; with one it is a
// poster tile of the same 44 by 60 size, whose spoken label is made from the film's title and
// replaces the one given.
ui::Ref CoverChoice(CoverChoiceOptions o) {
  return ui::Builder([o](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    ui::Ref face;
    std::string label = o.label;
    std::string key = "cover-auto";
    if (!o.film) {
      face = ui::Box({.width = 44,
                      .height = 60,
                      .decoration = {.color = o.selected ? p.brand : p.secondary, .radius = ui::Radius(8)},
                      .alignment = ui::Alignment::center},
                     ui::Text(o.label, {.style = AppTypography::head(11, {.color = o.selected ? p.background : p.text})}));
    } else {
      const CircleFilm& f = *o.film;
      // The film's id keeps the tiles' keys apart; "cover-auto" is left for the tile without a
      // film.
      key = "cover-" + std::to_string(f.id);
      label = trf("Use {0} as the cover", {f.title && !f.title->empty() ? *f.title : tr("this film")});
      // Trimmed first, since a leading space would fail the "http" test below and lose the
      // picture.
      const std::string poster = f.poster ? trimText(*f.poster) : std::string();
      ui::Ref blank = ui::Box({.decoration = {.color = p.secondary}});
      // Without a usable address the tile shows the title as small text, or "?" when there is no
      // title at all.
      ui::Ref inner = poster.rfind("http", 0) == 0
                          ? ui::Image(cdnProvider(poster, CdnBucket::w320),
                                      {.fit = ui::BoxFit::cover,
                                       .placeholder = [blank](ui::Context&) { return blank; },
                                       .error = [blank](ui::Context&, const std::string&) { return blank; }})
                          : ui::Padding({.all = 3}, ui::Center(ui::Text(f.title.value_or("?"),
                                                                        {.style = AppTypography::body(9, {.color = p.text}),
                                                                         .maxLines = 3,
                                                                         .align = ui::TextAlign::center})));
      // Tiles not chosen are slightly faded and the chosen one also gets a border, so the choice
      // does not rest on opacity alone.
      face = ui::Opacity(o.selected ? 1.0 : 0.8,
                         ui::Box({.width = 44,
                                  .height = 60,
                                  .decoration = {.color = p.secondary,
                                                 .radius = ui::Radius(8),
                                                 .border = o.selected ? ui::Border::all(p.brand, 2) : ui::Border()},
                                  .clip = true},
                                 inner));
    }
    return Tactile({.onTap = o.onTap, .scale = 0.95, .semanticLabel = label, .selected = o.selected}, face, ui::Key(key));
  });
}

namespace {

// The name takes all the free width and is cut to one line, which keeps the trailing items at the
// right edge however long it is.
ui::Ref personLine(ui::Context& cx, const SocialUser& u, ui::Refs trailing) {
  const AppColors& p = c(cx);
  ui::Refs row{CircleFace(30, u.image, u.initial()), ui::Gap(10),
               ui::Expanded(ui::Text(u.label(), {.style = AppTypography::body(14, {.color = p.text}),
                                                 .maxLines = 1,
                                                 .overflow = ui::TextOverflow::ellipsis}))};
  // The trailing items are moved out one by one, as the row takes them over.
  for (ui::Ref& r : trailing) row.push_back(std::move(r));
  return ui::Padding({.vertical = 6}, ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, std::move(row)));
}

}  // namespace

ui::Ref MemberRow(MemberRowOptions o) {
  return ui::Builder([o](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    ui::Refs trailing;
    // The badge does not depend on the action beside it: an owner's row still gets a Remove button
    // if onRemove is set.
    if (o.member.role == "owner")
      trailing.push_back(ui::Padding({.horizontal = 6}, ui::Text("OWNER", {.style = AppTypography::body(10, {.color = p.ring,
                                                                                                             .letterSpacing = 0.8,
                                                                                                             .weight = 700})})));
    // Progress takes the place of the Remove button, so a removal under way cannot be started
    // twice. With neither busy nor onRemove, nothing is added.
    if (o.busy)
      trailing.push_back(ui::CircularProgress({.size = 14, .color = p.mutedText, .strokeWidth = 2}));
    else if (o.onRemove)
      trailing.push_back(SettingsTextButton(tr("Remove"), o.onRemove, "remove-" + o.member.user.id));
    return personLine(cx, o.member.user, std::move(trailing));
  });
}

ui::Ref FoundRow(FoundRowOptions o) {
  return ui::Builder([o](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    // The pill keeps its padding and colour in both states; only its content changes from "Add" to
    // a spinner.
    ui::Ref pill = ui::Box({.padding = ui::Edges{.horizontal = 14, .vertical = 6},
                            .decoration = {.color = p.ring, .radius = ui::Radius(999)}},
                           o.busy ? ui::CircularProgress({.size = 12, .color = p.background, .strokeWidth = 2})
                                  : ui::Text(tr("Add"), {.style = AppTypography::head(12, {.color = p.background})}));
    // While busy the tap goes to a function that does nothing, not to an empty one, so the pill
    // still has a handler but the person is not added twice.
    return personLine(cx, o.person,
                      {Tactile({.onTap = o.busy ? std::function<void()>([] {}) : o.onAdd,
                                .scale = 0.94,
                                .semanticLabel = tr("Add")},
                               pill, ui::Key("add-" + o.person.id))});
  });
}

ui::Ref SettingsTextButton(const std::string& label, std::function<void()> onTap, const std::string& key) {
  // Captures by value, because the builder runs after this function has returned and its reference
  // parameters may be gone.
  return ui::Builder([=](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    // Tells a screen reader that the button is disabled when there is no callback, matching the
    // muted colour below.
    return ui::Semantics({.flags = {.enabled = static_cast<bool>(onTap)}},
                         Tactile({.onTap = onTap, .scale = 0.96, .semanticLabel = label},
                                 ui::Padding({.horizontal = 8, .vertical = 6},
                                             ui::Text(label, {.style = AppTypography::head(13, {.color = onTap ? p.ring
                                                                                                          : p.mutedText})})),
                                 ui::Key(key)));
  });
}

ui::Ref DangerButton(const std::string& label, std::function<void()> onTap, const std::string& key) {
  return ui::Builder([=](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    // Follows the same rule as SettingsTextButton: an empty callback makes it disabled. The text
    // then fades to half strength, while the border has that strength in both states.
    return ui::Semantics(
        {.flags = {.enabled = static_cast<bool>(onTap)}},
        Tactile({.onTap = onTap, .scale = 0.98, .semanticLabel = label},
                ui::Box({.height = 44,
                         .margin = ui::Edges{.top = 6},
                         .decoration = {.radius = ui::Radius(12), .border = ui::Border::all(p.danger.withOpacity(0.5), 1)},
                         .alignment = ui::Alignment::center},
                        ui::Text(label, {.style = AppTypography::head(14, {.color = onTap ? p.danger
                                                                                         : p.danger.withOpacity(0.5)})})),
                ui::Key(key)));
  });
}

// Puts the caller's question in the app's question dialog and passes its answer on. The confirming
// label comes from the caller, while the refusing one is always "Cancel".
base::Task<bool> confirmCircleAction(ui::Context& cx, CircleQuestion q) {
  Question question{.title = q.title,
                    .text = q.body,
                    .yes = {.label = q.confirm, .key = "confirm-yes"},
                    .no = {.label = tr("Cancel"), .key = "confirm-no"}};
  auto asking = askQuestion(cx, std::move(question));
  co_return co_await asking;
}

}  // namespace bl
