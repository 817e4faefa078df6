/*
 * Draws the task rows and group headers of the downloads list, and the buttons and marks they are
 * made of, from plain spec structs. TaskRow and GroupHeader hold their spec in a builder, look up
 * the theme colours at build time, and draw a table line when the spec has columns or a card when
 * it has none. Both pass the result through Gestures, which adds tap, long press, menu and hover.
 * TableLine lays out the column head and the table lines alike, so their cells stand under one
 * another. taskRowButtons and groupHeaderButtons choose the actions apart from the drawing; a tap
 * just calls the function held in the spec.
 */
#include "features/download/screen/downloads_rows.h"

#include <cmath>

#include "core/cdn_image.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/hover_highlight.h"
#include "core/widgets/overlay_circle_button.h"
#include "core/widgets/tactile.h"
#include "features/download/screen/downloads_icons.h"
#include "features/shell/update_card.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/image/image_view.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/progress.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

// The gap goes before each button but the first, so none trails at the end. Three compact buttons
// take 28 + 6 + 28 + 6 + 28 = 96, exactly the width TableLine gives its actions cell; a fourth
// button or a wider gap would need a wider cell there.
ui::Ref spaced(std::vector<ActionSpec> actions) {
  ui::Refs out;
  for (ActionSpec& a : actions) {
    if (!out.empty()) out.push_back(ui::Gap(6));
    out.push_back(DownloadAction(std::move(a)));
  }
  return ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(out));
}

// The text stays on one unwrapped line because table lines have a fixed height. The colour is
// optional since the default, the theme's muted text, can only be looked up inside the builder.
ui::Ref CellText(std::string text, std::optional<ui::Color> color, int weight = 400) {
  return ui::Builder([text = std::move(text), color, weight](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    return ui::Text(text, {.style = AppTypography::body(12.5, {.color = color.value_or(c.mutedText), .weight = weight}),
                           .maxLines = 1,
                           .softWrap = false});
  });
}

// A percent of 0 or less draws an empty bar, and 45 fills 0.45 of it. Clipping at half the height
// makes the ends fully round at any height: radius 1.5 for the table's 3, 2 for the card's 4.
ui::Ref ProgressBar(int percent, ui::Color fill, ui::Color track, double height) {
  return ui::ClipRRect(
      height / 2,
      ui::LinearProgress(
          {.value = percent <= 0 ? 0.0 : percent / 100.0, .color = fill, .track = track, .height = height}));
}

// The label has a fixed width of 36 and the bar takes the rest, so bars in a column end at the
// same place whether the label reads "5%" or "100%".
ui::Ref ProgressCell(int percent, std::string label, ui::Color color) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    return ui::Row({ui::Expanded(ProgressBar(percent, color, c.muted, 3)), ui::Gap(8),
                    ui::Sized({.width = 36}, CellText(label, c.text))});
  });
}

// One table line: tick, name, size, progress, speed and actions, laid out by the columns.
struct LineCells {
  // The head and the lines of one table must be given the same columns and the same `selecting`,
  // or their cells no longer line up. A fixed cell left null keeps its width and stays blank; name
  // has no such fallback and must be set.
  TableColumns columns;
  bool selecting = false;
  ui::Ref tick, name, size, progress, speed, actions;
};
ui::Ref TableLine(LineCells l) {
  ui::Refs cells;
  // The tick column exists only while selecting, and then takes its 24 even when no tick is given.
  // The column head relies on this: it passes none, yet its titles shift along with the rows.
  if (l.selecting) cells.push_back(ui::Sized({.width = 24}, ui::Center(l.tick ? l.tick : ui::Nothing())));
  if (l.selecting) cells.push_back(ui::Gap(l.columns.gap));
  // Each fixed cell brings its own leading gap, so the name, which expands into whatever width is
  // left, is followed by evenly spaced columns.
  auto fixed = [&](double width, ui::Ref cell) {
    cells.push_back(ui::Gap(l.columns.gap));
    cells.push_back(ui::Sized({.width = width}, cell ? cell : ui::Nothing()));
  };
  cells.push_back(ui::Expanded(l.name));
  fixed(l.columns.sizeWidth, l.size);
  fixed(l.columns.progressWidth, l.progress);
  fixed(l.columns.speedWidth, l.speed);
  // Aligned right so that the last button of each line stands at the same edge. A finished task
  // with two buttons uses 28 + 6 + 28 = 62 and leaves the other 34 blank on the left.
  fixed(96, ui::Align({.alignment = ui::Alignment::centerRight}, l.actions ? l.actions : ui::Nothing()));
  return ui::Row({.crossAxis = ui::CrossAxisAlignment::center}, std::move(cells));
}

// Tap, long press and secondary click of a row or header.
ui::Ref Gestures(double radius, std::function<void()> tap, std::function<void()> longPress,
                 std::function<void(ui::Offset)> menu, ui::Ref child) {
  TactileOptions o{.onTap = std::move(tap), .onLongPress = std::move(longPress), .scale = 0.99};
  // The secondary click is set only when there is a menu, so a row without one leaves that option
  // at its default instead of passing an empty function.
  if (menu) o.onSecondaryTapUp = std::move(menu);
  return ui::make<HoverHighlight>(radius, Tactile(std::move(o), std::move(child)));
}

// The angle is a fraction of a full turn and the rotation is implicit: a rebuild with the other
// `expanded` value turns the icon from where it is, with no controller to keep.
ui::Ref Chevron(bool expanded, bool pointsRight, ui::Color color) {
  // Down turns half a turn when expanded; right turns a quarter turn.
  const double turn = expanded ? (pointsRight ? 0.25 : 0.5) : 0;
  return ui::AnimatedRotation(
      turn, {.durationMs = 200},
      AppIcon(pointsRight ? AppIcons::chevronRight : AppIcons::chevronDown, {.size = 18, .color = color}));
}

std::string countLine(const DownloadGroup& g) {
  return std::to_string(g.tasks.size()) + " " + (g.isSeries ? "episodes" : "files");
}

}  // namespace

// ---- Small controls

ui::Ref DownloadAction(ActionSpec a) {
  // Copied before `a` is moved into the builder. Both are arguments of one call and their order of
  // evaluation is not fixed, so reading a.label there could find a string already moved from.
  const std::string label = a.label;
  return ui::Keyed(
      label, ui::Builder([a = std::move(a)](ui::Context& cx) {
        const AppColors& c = AppColors::of(cx);
        const double d = a.compact ? 28 : 36;
        // Primary is tested before danger: a primary button sits on the ring colour, so its icon
        // takes the background colour to stand out, even if danger is set as well.
        const ui::Color ink = a.primary ? c.background : a.danger ? c.danger : c.text;
        ui::Ref circle = ui::Box(
            {.width = d,
             .height = d,
             .decoration = {.color = a.primary ? c.ring : c.secondary.withOpacity(0.5), .shape = ui::Shape::circle}},
            ui::Center(AppIcon(a.icon, {.size = a.compact ? 14.0 : 17.0, .stroke = 2, .color = ink})));
        // The label serves twice, as the desktop tooltip and as the name a screen reader speaks,
        // because the button shows nothing but an icon.
        return withDesktopTooltip(cx, a.label,
                                  Tactile({.onTap = a.onTap, .scale = 0.9, .semanticLabel = a.label}, circle));
      }));
}

// Both states have the same 24 by 24 box and 1.5 border and differ in colour and check mark alone,
// so ticking a row does not move what is beside it.
ui::Ref Tick(bool selected) {
  return ui::Builder([selected](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    return ui::Box({.width = 24,
                    .height = 24,
                    .decoration = {.color = selected ? c.ring : ui::Color::transparent,
                                   .shape = ui::Shape::circle,
                                   .border = ui::Border::all(selected ? c.ring : c.line, 1.5)}},
                   selected ? ui::Center(AppIcon(AppIcons::check, {.size = 14, .stroke = 2.4, .color = c.background}))
                            : ui::Nothing());
  });
}

// Takes 3 + 2 * 6 = 15 across: the space around the dot is part of it, so callers put it between
// two texts without gaps of their own.
ui::Ref Dot(ui::Color color) {
  return ui::Padding(
      {.horizontal = 6},
      ui::Box({.width = 3, .height = 3, .decoration = {.color = color.withOpacity(0.5), .shape = ui::Shape::circle}}));
}

ui::Ref Thumbnail(std::optional<std::string> poster, std::function<void()> action, bool compact) {
  return ui::Builder([poster = std::move(poster), action = std::move(action), compact](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    const double w = compact ? 48 : 98, h = compact ? 27 : 55, r = compact ? 5 : 8;
    // The fallback is built once and used in two cases: when there is no web poster to load, and
    // when loading one fails. Either way the row keeps its size and shows the picture icon.
    ui::Ref fallback = ui::ColoredBox(
        c.muted, ui::Center(AppIcon(DownloadsIcons::picture, {.size = compact ? 12.0 : 18.0, .color = c.mutedText})));
    ui::Ref picture = fallback;
    // A poster that does not start with "http" is not handed to the image loader at all; the
    // fallback stays.
    if (poster && startsWith(*poster, "http")) {
      // The width in physical pixels: a full thumbnail at a device pixel ratio of 2 asks for 98 *
      // 2 = 196. cdnRef and cdnProvider get the same three arguments, so the decode width belongs
      // to the image that is really requested.
      const double pixels = ui::MediaQuery::of(cx).devicePixelRatio * w;
      CdnRef ref = cdnRef(*poster, CdnBucket::w320, pixels);
      picture = ui::Image(cdnProvider(*poster, CdnBucket::w320, pixels),
                          {.fit = ui::BoxFit::cover,
                           .decodeWidth = ref.decodeWidth,
                           .fadeInMs = 180,
                           .placeholder = [muted = c.muted](ui::Context&) { return ui::ColoredBox(muted); },
                           .error = [fallback](ui::Context&, const std::string&) { return fallback; }});
    }
    ui::Refs layers{ui::PositionedFill(picture)};
    // The badge and the tap below depend on the same action, so a thumbnail that cannot be played
    // does not look as if it could.
    if (action) {
      const double badge = compact ? 18 : 26;
      layers.push_back(ui::Center(ui::Box(
          {.width = badge, .height = badge, .decoration = {.color = ui::Color(0x73000000), .shape = ui::Shape::circle}},
          ui::Center(AppIcon(AppIcons::play, {.size = badge * 0.55, .color = ui::Color::white})))));
    }
    ui::Ref box = ui::ClipRRect(r, ui::Sized({.width = w, .height = h}, ui::Stack(std::move(layers))));
    // Its play is the row's own "Play" button, which a reader hears by name: the picture,
    // without a label of its own, is left out of the tree rather than read as a nameless button.
    return action ? ui::ExcludeSemantics(Tactile({.onTap = action, .scale = 0.94}, box)) : box;
  });
}

ui::Ref EpisodeMark(const std::optional<std::string>& label) {
  // The order is worked out before the builder is made and captured by value. `label` is a
  // reference that may be gone by the time the builder runs.
  auto order = episodeOrder(label);
  return ui::Builder([order](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    ui::Ref inner;
    // Numbers are padded to two digits: 5 gives "E05", 12 gives "E12" and 123 stays "E123". A
    // label without a readable order gets the document icon in a box of the same size, so titles
    // still line up.
    if (order) {
      std::string n = std::to_string(order->second);
      if (n.size() < 2) n = "0" + n;
      inner = ui::Text("E" + n, {.style = AppTypography::body(12, {.color = c.text, .weight = 600})});
    } else {
      inner = AppIcon(DownloadsIcons::document, {.size = 16, .color = c.mutedText});
    }
    return ui::Sized({.width = 30, .height = 24}, ui::Center(inner));
  });
}

ui::Ref Pill(std::string label, std::function<void()> action) {
  return ui::Builder([label = std::move(label), action = std::move(action)](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    // The radius of 999 is far above half the height, which gives round ends whatever the text
    // size.
    return Tactile({.onTap = action, .scale = 0.955},
                   ui::Box({.padding = {14, 8, 14, 8}, .decoration = {.color = c.secondary, .radius = 999}},
                           ui::Text(label, {.style = AppTypography::body(13, {.color = c.text, .weight = 600})})));
  });
}

// The side padding of 8 is the one used by taskLine and headerLine; change them together or the
// titles drift off their columns. Tick and actions are left null, and TableLine keeps their room.
ui::Ref TableHead(TableColumns columns, bool selecting) {
  return ui::Builder([=](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    auto head = [&](const char* text) {
      return ui::Text(upperText(tr(text)),
                      {.style = AppTypography::body(11, {.color = c.mutedText, .letterSpacing = 1.2, .weight = 600}),
                       .maxLines = 1});
    };
    return ui::Box({.height = 30, .padding = {8, 0, 8, 0}, .decoration = {.border = ui::Border{.bottom = {c.line, 1}}}},
                   TableLine({.columns = columns,
                              .selecting = selecting,
                              .name = ui::Padding({.left = 20}, head("Name")),
                              .size = head("Size"),
                              .progress = head("Progress"),
                              .speed = head("Speed")}));
  });
}

ui::Ref TableRule() {
  return ui::Builder([](ui::Context& cx) {
    return ui::Sized({.height = 1}, ui::ColoredBox(AppColors::of(cx).line.withOpacity(0.5)));
  });
}

// ---- Task rows

std::vector<ActionSpec> taskRowButtons(const TaskRowSpec& s, bool compact) {
  // A complete task gets "Show in files" if offered, then "Play". An unfinished one gets "Watch
  // now" if offered, then pause or resume, then cancel. That is at most three, which is what the
  // table's actions cell has room for.
  std::vector<ActionSpec> out;
  const bool done = s.facts.status == TransferStatus::complete;
  if (done && s.reveal) out.push_back({DownloadsIcons::folder, tr("Show in files"), s.reveal});
  // The two trailing flags are danger and primary in that order, so `false, true` marks the main
  // action and a lone `true` marks a dangerous one.
  if (done) out.push_back({AppIcons::play, tr("Play"), s.play, false, true});
  if (!done && s.watch) out.push_back({AppIcons::playCircle, tr("Watch now"), s.watch, false, true});
  if (!done) {
    // Icon and label follow `pausable`, but both forms call the same pauseOrResume, so the handler
    // has to decide from the task's state which of the two to do.
    out.push_back({s.pausable ? DownloadsIcons::pause : AppIcons::play,
                   s.pausable ? tr("Pause download") : tr("Resume download"), s.pauseOrResume});
    out.push_back({AppIcons::close, tr("Cancel download"), s.cancel, true});
  }
  // Set in one pass at the end, so no button above can miss the size asked for.
  for (ActionSpec& a : out) a.compact = compact;
  return out;
}

namespace {

// The card for a narrow list: a lead, the texts and the buttons on the first line, then progress
// and status while unfinished, then speed and time left if known. `s` and `c` are used during the
// call and not kept.
ui::Ref taskCard(const TaskRowSpec& s, const AppColors& c) {
  const RowFacts& f = s.facts;
  const bool done = f.status == TransferStatus::complete;
  const ui::Color state = f.faulted() ? c.danger : c.mutedText;
  const std::optional<std::string> size = f.sizeLabel(), speed = f.speedLabel(), eta = f.etaLabel();
  // The title may take 4 lines when it stands alone and 2 when a second line follows, which limits
  // how tall a card grows.
  ui::Refs text{ui::Text(s.title, {.style = s.inGroup ? AppTypography::body(14, {.color = c.text, .weight = 500})
                                                      : AppTypography::head(16, {.color = c.text}),
                                   .maxLines = s.secondLine ? 2 : 4})};
  if (s.secondLine)
    text.push_back(ui::Text(*s.secondLine, {.style = AppTypography::body(12, {.color = c.mutedText}), .maxLines = 1}));
  // A finished card shows its size here, under the title. An unfinished one shows it in the status
  // line below, so the size appears once.
  if (done && size) text.push_back(ui::Text(*size, {.style = AppTypography::body(12, {.color = c.ring})}));
  // Inside a group the header already shows the poster, so the row shows its episode mark.
  // Elsewhere the thumbnail plays on tap, but just for a finished task.
  ui::Ref lead = s.inGroup ? EpisodeMark(s.episodeLabel) : Thumbnail(s.poster, done ? s.play : nullptr, false);
  // While selecting, the tick takes the place of the buttons, so a tap meant to select cannot
  // pause or cancel a download.
  ui::Ref trail = s.selecting ? Tick(s.selected) : spaced(taskRowButtons(s));
  ui::Refs lines{
      ui::Row({.crossAxis = ui::CrossAxisAlignment::center},
              {lead, ui::Gap(12), ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, text)),
               ui::Gap(10), trail})};
  if (!done) {
    lines.push_back(ui::Gap(10));
    lines.push_back(ProgressBar(f.progress, f.faulted() ? c.danger : c.ring, c.muted, 4));
    ui::Refs status{ui::Text(f.statusLabel(), {.style = AppTypography::body(12, {.color = state}), .maxLines = 1})};
    if (size) {
      status.push_back(Dot(c.mutedText));
      status.push_back(ui::Text(*size, {.style = AppTypography::body(12, {.color = c.mutedText}), .maxLines = 1}));
    }
    lines.push_back(ui::Gap(6));
    lines.push_back(ui::Row(status));
  }
  // Either value can be missing. The dot goes in when both are there, and with neither the line
  // and its gap are left out.
  if (speed || eta) {
    ui::Refs line;
    if (speed) line.push_back(ui::Text(*speed, {.style = AppTypography::body(12, {.color = c.text.withOpacity(0.8)})}));
    if (speed && eta) line.push_back(Dot(c.mutedText));
    if (eta) line.push_back(ui::Text(*eta, {.style = AppTypography::body(12, {.color = c.mutedText})}));
    lines.push_back(ui::Gap(4));
    lines.push_back(ui::Row(line));
  }
  // Selection wins over grouping for fill and border; otherwise rows in a group are paler than
  // rows that stand alone.
  const ui::Color fill = s.selected ? c.ring.withOpacity(0.1) : s.inGroup ? c.card.withOpacity(0.7) : c.card;
  const ui::Color border = s.selected ? c.ring : s.inGroup ? c.line.withOpacity(0.55) : c.line;
  return ui::Box({.padding = ui::Insets::all(done ? 10 : 12),
                  .decoration = {.color = fill, .radius = 16, .border = ui::Border::all(border, 1)}},
                 ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, lines));
}

// The table form of a task. `s.columns` is dereferenced below without a test, so it must be set;
// TaskRow calls this only when it is.
ui::Ref taskLine(const TaskRowSpec& s, const AppColors& c) {
  const RowFacts& f = s.facts;
  const bool done = f.status == TransferStatus::complete;
  ui::Ref name;
  if (s.inGroup) {
    // The indent makes titles meet: 38 + 30 for the mark + 10 is 78, the same as 20 + 48 for the
    // compact thumbnail + 10 in the other branch and in headerLine. Change one and the others must
    // follow.
    name =
        ui::Row({ui::Gap(38), EpisodeMark(s.episodeLabel), ui::Gap(10), ui::Expanded(CellText(s.title, c.text, 500))});
  } else {
    // Title and second line are spans of one text, so they share a single line and the title gets
    // its room first.
    std::vector<ui::TextSpan> spans{{.text = s.title, .style = AppTypography::head(14, {.color = c.text})}};
    if (s.secondLine)
      spans.push_back({.text = "   " + *s.secondLine, .style = AppTypography::body(12, {.color = c.mutedText})});
    name = ui::Row({ui::Gap(20), Thumbnail(s.poster, done ? s.play : nullptr, true), ui::Gap(10),
                    ui::Expanded(ui::RichText(ui::TextSpan{.children = spans}, {.maxLines = 1, .softWrap = false}))});
  }
  ui::Ref progress;
  // The bar is for a task that is running with no stage to report. A stage such as "Connecting…"
  // has no meaningful percentage, so it is shown as words, as are paused, failed and finished
  // tasks.
  if (!f.stage && f.status == TransferStatus::running)
    progress = ProgressCell(f.progress, f.statusLabel(), c.ring);
  else
    progress = CellText(done ? tr("Done") : f.statusLabel(), f.faulted() ? c.danger : c.mutedText);
  std::string speed = f.speedLabel().value_or("");
  // The separator is added only after a speed, so a time left on its own does not start with a
  // dot.
  if (auto eta = f.etaLabel()) speed += (speed.empty() ? "" : " · ") + *eta;
  ui::Ref line = TableLine({.columns = *s.columns,
                            .selecting = s.selecting,
                            .tick = s.selecting ? Tick(s.selected) : nullptr,
                            .name = name,
                            .size = CellText(f.sizeLabel().value_or(""), std::nullopt),
                            .progress = progress,
                            .speed = CellText(speed, c.text.withOpacity(0.8)),
                            .actions = s.selecting ? nullptr : spaced(taskRowButtons(s, true))});
  return ui::Box({.height = 46,
                  .padding = {8, 0, 8, 0},
                  .decoration = {.color = s.selected ? c.ring.withOpacity(0.1) : ui::Color::transparent, .radius = 8}},
                 line);
}

}  // namespace

ui::Ref TaskRow(TaskRowSpec s) {
  return ui::Builder([s = std::move(s)](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    const bool table = s.columns.has_value();
    // Outside selection a tap on the row does nothing, but a handler is still passed. A long press
    // toggles selection in both modes, which is how a selection can begin from the row itself.
    std::function<void()> tap = s.selecting ? s.toggleSelection : std::function<void()>([] {});
    // The hover radius repeats the corner radius of what is drawn: 8 for taskLine and 16 for
    // taskCard.
    return Gestures(table ? 8 : 16, tap, s.toggleSelection, s.menu, table ? taskLine(s, c) : taskCard(s, c));
  });
}

// ---- Group headers

std::vector<ActionSpec> groupHeaderButtons(const GroupHeaderSpec& s, bool compact) {
  std::vector<ActionSpec> out;
  const std::string& t = s.group.title;
  // Pause comes first: a group offering both pause and resume shows just pause, and resume appears
  // once there is nothing to pause. The group's title is part of each label, which tells the
  // buttons of different groups apart.
  if (s.pause) out.push_back({DownloadsIcons::pause, trf("Pause all of {0}", {t}), s.pause});
  if (!s.pause && s.resume) out.push_back({AppIcons::play, trf("Resume all of {0}", {t}), s.resume});
  if (s.cancelUnfinished)
    out.push_back({AppIcons::close, trf("Cancel unfinished of {0}", {t}), s.cancelUnfinished, true});
  for (ActionSpec& a : out) a.compact = compact;
  return out;
}

namespace {

ui::Ref headerCard(const GroupHeaderSpec& s, const AppColors& c) {
  const DownloadGroup& g = s.group;
  std::vector<ui::TextSpan> facts{{.text = countLine(g)}};
  // A total below one byte is left out, so a group of unknown size does not claim to be empty.
  if (g.bytes >= 1) facts.push_back({.text = " · " + updateBytes(g.bytes)});
  if (s.progress)
    facts.push_back(
        {.text = " · " + std::to_string(*s.progress) + "%", .style = AppTypography::body(12, {.color = c.ring})});
  ui::Refs trail;
  if (s.selecting) {
    trail.push_back(Tick(s.allSelected));
  } else {
    for (ActionSpec& a : groupHeaderButtons(s)) {
      // Read before the action is moved into its button on the next line. Cancel is the one
      // dangerous button and comes last, so the wider gap of 8 falls between it and the chevron.
      const bool danger = a.danger;
      trail.push_back(DownloadAction(std::move(a)));
      trail.push_back(ui::Gap(danger ? 8 : 6));
    }
    trail.push_back(Chevron(s.expanded, false, c.mutedText));
  }
  // The header is highlighted when the whole group is selected; a partial selection leaves it
  // plain.
  const ui::Color fill = s.allSelected ? c.ring.withOpacity(0.1) : c.card;
  return ui::Box(
      {.padding = ui::Insets::all(10),
       .decoration = {.color = fill, .radius = 16, .border = ui::Border::all(s.allSelected ? c.ring : c.line, 1)}},
      ui::Row(
          {.crossAxis = ui::CrossAxisAlignment::center},
          {Thumbnail(g.poster, nullptr, false), ui::Gap(12),
           ui::Expanded(ui::Column(
               {.crossAxis = ui::CrossAxisAlignment::start},
               {ui::Text(g.title, {.style = AppTypography::head(16, {.color = c.text}), .maxLines = 1}), ui::Gap(4),
                ui::RichText(ui::TextSpan{.style = AppTypography::body(12, {.color = c.mutedText}), .children = facts},
                             {.maxLines = 1})})),
           ui::Gap(10), ui::Row({.mainAxisSize = ui::MainAxisSize::min}, trail)}));
}

// The table form of a group header. Like taskLine it dereferences `s.columns`, which GroupHeader
// has tested. The chevron fills the first 20, so the thumbnail stands in the same column as those
// of single tasks.
ui::Ref headerLine(const GroupHeaderSpec& s, const AppColors& c) {
  const DownloadGroup& g = s.group;
  std::vector<ui::TextSpan> spans{
      {.text = g.title, .style = AppTypography::head(14, {.color = c.text})},
      {.text = "   " + countLine(g), .style = AppTypography::body(12, {.color = c.mutedText})}};
  ui::Ref name = ui::Row(
      {ui::Sized({.width = 20}, ui::Center(Chevron(s.expanded, true, c.mutedText))), Thumbnail(g.poster, nullptr, true),
       ui::Gap(10), ui::Expanded(ui::RichText(ui::TextSpan{.children = spans}, {.maxLines = 1, .softWrap = false}))});
  // Progress is absent when every task is complete, hence "Done" in its place.
  ui::Ref progress = s.progress ? ProgressCell(*s.progress, std::to_string(*s.progress) + "%", c.ring)
                                : CellText(tr("Done"), std::nullopt);
  ui::Ref line = TableLine({.columns = *s.columns,
                            .selecting = s.selecting,
                            .tick = s.selecting ? Tick(s.allSelected) : nullptr,
                            .name = name,
                            .size = CellText(g.bytes >= 1 ? updateBytes(g.bytes) : "", std::nullopt),
                            .progress = progress,
                            .speed = nullptr,
                            .actions = s.selecting ? nullptr : spaced(groupHeaderButtons(s, true))});
  return ui::Box(
      {.height = 52,
       .padding = {8, 0, 8, 0},
       .decoration = {.color = s.allSelected ? c.ring.withOpacity(0.1) : c.card.withOpacity(0.6), .radius = 8}},
      line);
}

}  // namespace

ui::Ref GroupHeader(GroupHeaderSpec s) {
  return ui::Builder([s = std::move(s)](ui::Context& cx) {
    const AppColors& c = AppColors::of(cx);
    const bool table = s.columns.has_value();
    // A tap folds or unfolds the group in normal use and toggles its selection while selecting, so
    // the fold cannot be changed by a tap on the header in that mode.
    std::function<void()> tap = s.selecting ? s.toggleSelection : s.toggleFold;
    return Gestures(table ? 8 : 16, tap, s.toggleSelection, s.menu, table ? headerLine(s, c) : headerCard(s, c));
  });
}

}  // namespace bl
