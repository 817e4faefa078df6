/*
 * Draws the activity feed from groups of items. A row puts the face, the sentence and a trailing
 * pill or posters side by side. For a group of one item the sentence runs the row's open action;
 * for a larger group the sentence and the poster fan share one toggle, which flips the state's
 * flag and rebuilds the row with a line for each item below. Those lines get their own actions
 * from the opener in the options. The views keep no feed data beyond the options they were built
 * with.
 */
#include "features/circle/widgets/activity_rows.h"

#include <cmath>

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "features/circle/widgets/circle_avatars.h"
#include "features/circle/widgets/circle_icons.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// The icon is only pointed at, so it has to outlive the mark; verbMark() hands out the shared icon
// constants. The accent flag colours the badge on a face, and the fold-out lines leave it unread.
struct VerbMark {
  const IconData* icon;
  bool accent;
};

// The accent goes to verbs about people and votes, not to those about a title. A verb that is not
// listed here still gets a mark, the sparkles, so a new one from the service cannot leave a badge
// empty.
VerbMark verbMark(const std::string& verb) {
  if (verb == "watched") return {&CircleIcons::playRounded, false};
  if (verb == "rated") return {&AppIcons::star, false};
  if (verb == "reviewed") return {&CircleIcons::speech, false};
  if (verb == "followed_you") return {&CircleIcons::personPlus, true};
  if (verb == "circle_joined") return {&CircleIcons::people, true};
  if (verb == "upvotes") return {&AppIcons::chevronUp, true};
  return {&CircleIcons::sparkles, false};
}

// With an empty onTap the result is a plain box, with no button inside a parent that takes the
// press itself. The thick border has the page's background colour, so that overlapping posters
// look cut apart from each other.
ui::Ref poster(ui::Context& cx, const std::string& address, double w, double h, std::function<void()> onTap,
               bool thick) {
  const AppColors& p = c(cx);
  const double dpr = ui::MediaQuery::of(cx).devicePixelRatio;
  // One view serves both as placeholder and as error picture, so a poster that fails looks just
  // like one still loading.
  ui::Ref blank = ui::Box({.decoration = {.color = p.muted}});
  // The width is asked for in device pixels: a poster 28 wide on a screen with ratio 2 asks for
  // 56.
  ui::Ref picture = ui::Image(cdnProvider(address, CdnBucket::w320, w * dpr),
                              {.fit = ui::BoxFit::cover,
                               .placeholder = [blank](ui::Context&) { return blank; },
                               .error = [blank](ui::Context&, const std::string&) { return blank; }});
  ui::Ref box = ui::Box(
      {.width = w,
       .height = h,
       .decoration = {.color = p.muted,
                      .radius = ui::Radius(6),
                      .border = thick ? ui::Border::all(p.background, 1.5) : ui::Border::all(p.line.withOpacity(0.5), 1)},
       .clip = true},
      picture);
  if (!onTap) return box;
  return Tactile({.onTap = onTap, .scale = 0.94, .semanticLabel = tr("Open")}, box);
}

// One line of an unfolded group. It holds copies of its item and verb, so it does not depend on
// the group that the row was looping over.
class ExpandedLine : public ui::StatefulView {
 public:
  ExpandedLine(ActivityItem item, std::string verb, std::function<void()> onTap)
      : item(std::move(item)), verb(std::move(verb)), onTap(std::move(onTap)) {}
  const ActivityItem item;
  const std::string verb;
  const std::function<void()> onTap;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// Finds a name in falling order: the title, then for a joined circle the circle's name, then a
// general phrase. Texts are trimmed first, so a title of blanks alone counts as missing and the
// line never shows an empty label.
std::string lineLabel(const ActivityItem& item, const std::string& verb) {
  std::string label = item.title ? trimText(*item.title) : std::string();
  if (!label.empty()) return label;
  if (verb == "circle_joined") {
    label = item.circleName ? trimText(*item.circleName) : std::string();
    return label.empty() ? tr("a circle") : label;
  }
  return tr("a title");
}

class ExpandedLineState : public ui::State<ExpandedLine> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    const ExpandedLine& v = view();
    // Both branches are 28 by 40, so the labels of lines with and without a poster start at the
    // same place.
    ui::Ref leading;
    if (!v.item.posters.empty()) {
      // The poster gets no action of its own; the Tactile around the whole line takes the press.
      leading = poster(cx, v.item.posters.front(), 28, 40, nullptr, false);
    } else {
      const VerbMark mark = verbMark(v.verb);
      leading = ui::Box({.width = 28,
                         .height = 40,
                         .decoration = {.color = p.muted,
                                        .radius = ui::Radius(6),
                                        .border = ui::Border::all(p.line.withOpacity(0.5), 1)},
                         .alignment = ui::Alignment::center},
                        AppIcon(*mark.icon, {.size = 16, .stroke = 2, .color = p.mutedText}));
    }
    const std::string label = lineLabel(v.item, v.verb);
    // The highlight needs both the pointer and an action, so a line that opens nothing does not
    // light up as if it did. The ellipsis on the one-line label leaves the age at the end in view.
    ui::Ref line = ui::AnimatedContainer(
        {.padding = ui::Edges{.horizontal = 8, .vertical = 6},
         .decoration = {.color = _hover && v.onTap ? p.muted.withOpacity(0.4) : ui::Color::transparent,
                        .radius = ui::Radius(12)}},
        {.durationMs = 120},
        ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
                {leading, ui::Gap(10),
                 ui::Expanded(ui::Text(label, {.style = AppTypography::body(13, {.color = p.text}),
                                               .maxLines = 1,
                                               .overflow = ui::TextOverflow::ellipsis})),
                 ui::Gap(8),
                 ui::Text(activityAgo(v.item),
                          {.style = AppTypography::body(11, {.color = p.mutedText.withOpacity(0.7)})})}));
    // The spoken label promises "Open" only when there is an action; otherwise it is the bare
    // name.
    return Tactile({.onTap = v.onTap,
                    .scale = 0.99,
                    .onHover = [this](bool on) { setState([&] { _hover = on; }); },
                    .semanticLabel = v.onTap ? trf("Open {0}", {label}) : label},
                   line);
  }

 private:
  bool _hover = false;
};

std::unique_ptr<ui::StateBase> ExpandedLine::createState() const { return std::make_unique<ExpandedLineState>(); }

// Holds whether the group is unfolded. Everything else is read from the view's options at each
// build, so new options show up without any copying into the state.
class ActivityRowState : public ui::State<ActivityRow> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const AppColors& p = c(cx);
    const ActivityRowOptions& o = view().options;
    const ActivityGroup& g = o.group;
    const bool expandable = g.items.size() > 1;
    std::function<void()> toggle;
    // Stays empty for a group of one item, which has nothing to unfold.
    if (expandable) toggle = [this] { setState([&] { _expanded = !_expanded; }); };
    // The sentence either unfolds the group or opens its single item, never both. The spoken label
    // repeats the two spans as one text.
    ui::Ref sentence = Tactile(
        {.onTap = expandable ? toggle : o.onOpen, .scale = 0.99, .semanticLabel = activitySubject(g) + " " + g.phrase()},
        ui::RichText(ui::TextSpan{.children = {ui::TextSpan{.text = activitySubject(g),
                                                           .style = AppTypography::head(13.5, {.color = p.text,
                                                                                               .weight = 600})},
                                              ui::TextSpan{.text = " " + g.phrase(),
                                                           .style = AppTypography::body(13.5, {.color = p.mutedText})}}},
                     {.maxLines = 2, .overflow = ui::TextOverflow::ellipsis}));
    ui::Refs line{face(cx), ui::Gap(12), ui::Expanded(sentence)};
    // The gap goes in only along with a trailing view, so a row without one does not end in a
    // double space.
    if (ui::Ref trailing = this->trailing(cx, toggle)) {
      line.push_back(ui::Gap(12));
      line.push_back(trailing);
    }
    line.push_back(ui::Gap(10));
    line.push_back(ui::Text(activityAgo(g.lead()), {.style = AppTypography::body(11, {.color = p.mutedText.withOpacity(0.7)})}));
    ui::Refs col{ui::Padding({.vertical = 10}, ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, std::move(line)))};
    // The item count is tested along with the flag because the flag lives in the state and the
    // group comes from the options: a group that is down to one item must not stay unfolded.
    if (_expanded && expandable) {
      ui::Refs lines;
      // The group's verb goes to each line, where it picks the mark and the fallback name. Without
      // an opener the line gets no action and is only text.
      for (const ActivityItem& item : g.items)
        lines.push_back(ui::make<ExpandedLine>(item, g.verb, o.opener ? o.opener(item) : nullptr));
      // The indent of 44 and the line's own padding of 8 make 52, the width of the face (40) and
      // its gap (12), so the lines' pictures start right under the sentence.
      col.push_back(ui::Padding({.left = 44, .bottom = 8},
                                ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(lines))));
    }
    ui::Ref body = ui::Padding({.horizontal = 16}, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col)));
    // The divider is added outside the 16 padding, so it runs the row's full width while the
    // content stays indented.
    if (!o.divider) return body;
    return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch},
                      {body, ui::Box({.height = 1, .decoration = {.color = p.line.withOpacity(0.45)}})});
  }

 private:
  // The avatar with the verb's badge on its lower right corner.
  ui::Ref face(ui::Context& cx) {
    const AppColors& p = c(cx);
    const ActivityRowOptions& o = view().options;
    const ActivityGroup& g = o.group;
    // Without an actor there is no picture, name or profile to open, so this returns before
    // anything below reads the actor.
    if (!g.actor)
      return ui::Box({.width = 40,
                      .height = 40,
                      .decoration = {.color = p.ring.withOpacity(0.15), .shape = ui::Shape::circle},
                      .alignment = ui::Alignment::center},
                     AppIcon(AppIcons::chevronUp, {.size = 20, .stroke = 2, .color = p.ring}));
    const VerbMark mark = verbMark(g.verb);
    ui::Ref badge = ui::Box({.width = 22,
                             .height = 22,
                             .decoration = {.color = p.card, .shape = ui::Shape::circle, .border = ui::Border::all(p.background, 2)},
                             .alignment = ui::Alignment::center},
                            AppIcon(*mark.icon, {.size = 16, .stroke = 2, .color = mark.accent ? p.ring : p.mutedText}));
    // The badge hangs 4 past the picture on two sides, so the stack must not clip. The fixed size
    // keeps that overhang out of the row's layout.
    ui::Ref picture = ui::Sized({.width = 40, .height = 40},
                                ui::Stack({.clip = false},
                                          {CircleFace(40, g.actor->image, g.actor->initial()),
                                           ui::Positioned({.right = -4, .bottom = -4}, badge)}));
    const std::string label = trf("Open {0}", {g.actor->label()});
    if (!o.onProfile) return ui::Semantics({.label = label}, picture);
    return Tactile({.onTap = o.onProfile, .scale = 0.9, .semanticLabel = label}, picture);
  }

  // Picks at most one trailing view, and the order decides: a follow comes first, then a single
  // joined circle, then posters. Null means that the row shows nothing there. The toggle is passed
  // in so that the fan and the sentence do the same thing.
  ui::Ref trailing(ui::Context& cx, const std::function<void()>& toggle) {
    const AppColors& p = c(cx);
    const ActivityRowOptions& o = view().options;
    const ActivityGroup& g = o.group;
    if (g.verb == "followed_you" && g.actor) {
      // Comes before the busy state is looked at: once the follow is returned, the pill is a plain
      // "Friends" with no action.
      if (o.followedBack) return ActionPill({.label = tr("Friends"), .icon = AppIcons::check});
      return ActionPill({.label = tr("Follow back"),
                         .primary = true,
                         .busy = o.busy,
                         .onTap = o.onFollowBack,
                         .key = "follow-back-" + g.actor->id});
    }
    // Several joined circles have no single one to open, so such a group goes on to the posters
    // and is unfolded instead.
    if (g.verb == "circle_joined" && g.items.size() == 1)
      return ActionPill({.label = tr("Open circle"), .onTap = o.onOpen, .key = "open-circle-" + g.key});
    const std::vector<std::string> posters = g.allPosters();
    if (posters.empty()) return nullptr;
    // The only item's poster opens directly, while several items share the fan below.
    if (g.items.size() == 1) return poster(cx, posters.front(), 38, 56, o.onOpen, false);
    // At least 1 here, since an empty list has returned, so shown - 1 cannot wrap round. Each
    // poster is 32 wide and starts 20 after the last one: four take 20 * 3 + 32 = 92, and one
    // takes 32.
    const std::size_t shown = std::min<std::size_t>(posters.size(), 4);
    ui::Refs stack;
    for (std::size_t i = 0; i < shown; ++i)
      stack.push_back(ui::Positioned({.left = 20.0 * static_cast<double>(i), .top = 0},
                                     poster(cx, posters[i], 32, 48, nullptr, true)));
    ui::Ref fan = ui::Row(
        {.mainAxisSize = ui::MainAxisSize::min},
        {ui::Sized({.width = 20.0 * static_cast<double>(shown - 1) + 32, .height = 48}, ui::Stack(std::move(stack))),
         ui::Gap(4),
         AppIcon(_expanded ? AppIcons::chevronUp : AppIcons::chevronDown, {.size = 16, .color = p.mutedText})});
    // The label counts all the posters, not just those drawn: with seven, four are shown and "7
    // titles" is read out. The flag tells a screen reader whether the group is open.
    return ui::Semantics(
        {.flags = {.expanded = _expanded}},
        Tactile({.onTap = toggle, .scale = 0.94, .semanticLabel = std::to_string(posters.size()) + " titles"}, fan,
                ui::Key("poster-stack-" + g.key)));
  }

  bool _expanded = false;
};

}  // namespace

std::unique_ptr<ui::StateBase> ActivityRow::createState() const { return std::make_unique<ActivityRowState>(); }

// The upvotes verb is tested before the actor, so such a group speaks of the viewer's review even
// if it names an actor.
std::string activitySubject(const ActivityGroup& g) {
  if (g.verb == "upvotes") return tr("Your review");
  return g.actor ? g.actor->label() : tr("Someone");
}

// The colour is looked up inside the builder because only there is a context at hand. The first
// heading has no rows above it and takes a smaller top gap, 8 in place of 22.
ui::Ref ActivityDayHeading(const std::string& text, bool first) {
  return ui::Builder([text, first](ui::Context& cx) -> ui::Ref {
    return ui::Padding({.left = 16, .top = first ? 8.0 : 22.0, .right = 16, .bottom = 6},
                       ui::Semantics({.role = ui::SemanticsRole::heading},
                                     ui::Text(text, {.style = AppTypography::body(11.5, {.color = c(cx).mutedText,
                                                                                         .weight = 600})})));
  });
}

// Repeats a real row's measures, a face of 40 and a poster of 38 by 56 with the same gaps and
// padding, so the content shifts little when it arrives. Even and odd rows differ in line width,
// which keeps a list of them from looking like a block.
ui::Ref ActivityRowSkeleton(int index) {
  const bool even = index % 2 == 0;
  return ui::Padding(
      {.horizontal = 16, .vertical = 10},
      ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
              {ui::make<Skeleton>(40, 40, 20), ui::Gap(12),
               ui::Expanded(ui::Column(
                   {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
                   {ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = even ? 0.62 : 0.44, .height = 12}),
                    ui::Gap(8),
                    ui::make<SkeletonLine>(SkeletonLine::Options{.widthFactor = even ? 0.30 : 0.38, .height = 10})})),
               ui::Gap(12), ui::make<Skeleton>(38, 56, 6)}));
}

ui::Ref ActivityMeasure(ui::Ref child) {
  return ui::Align({.alignment = ui::Alignment::topCenter},
                   ui::Box({.constraints = ui::Constraints{.maxWidth = 814}}, std::move(child)));
}

}  // namespace bl
