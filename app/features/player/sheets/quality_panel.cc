/*
 * Turns a flat list of stream options into one row per resolution that unfolds into its files, and
 * closes with a single QualityPanelPick. Each build groups the options anew, draws a tierRow per
 * group and, for open groups, a fileRow per file. Taps on either go through pick, which finds the
 * option's index in the input list again; the Auto and report rows close the panel directly with
 * another field set. Files are matched by fileKey throughout. The set of open groups is the one
 * thing the state keeps between builds.
 */
#include "features/player/sheets/quality_panel.h"

#include <numbers>
#include <set>
#include <utility>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/player/sheets/panel_rows.h"
#include "features/player/sheets/player_sheets.h"
#include "ui/animation/implicit.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

// Only a final capital P is changed: "1080P" becomes "1080p". A group without a height reads
// "Other".
std::string qualityGroupLabel(const std::optional<std::string>& heightLabel) {
  if (!heightLabel) return tr("Other");
  std::string label = *heightLabel;
  // The size check also keeps back() from being called on an empty string; a lone "P" stays as it
  // is.
  if (label.size() > 1 && label.back() == 'P') label.back() = 'p';
  return label;
}

// Missing and empty parts are left out before joining, so no separator stands at the ends or twice
// in a row. The result is empty when nothing is known, and tierRow then drops the detail line.
std::string qualityTierDetail(const StreamOption& described, const std::optional<std::string>& audio) {
  std::vector<std::string> parts;
  const auto add = [&](const std::optional<std::string>& part) {
    if (part && !part->empty()) parts.push_back(*part);
  };
  add(formatSize(described.sizeBytes));
  add(described.bitrateLabel());
  add(described.encoder());
  add(described.codecLabel());
  add(audio);
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : " · ") + p;
  return out;
}

namespace {

const ui::Color kWhite(0xFFFFFFFF);

// Identifies a group in the set of open ones. It uses the raw height label rather than the shown
// text, so it does not depend on the translation.
std::string groupKey(const ResolutionGroup& g) { return g.heightLabel.value_or("OTHER"); }

// Compares fileKey and not addresses, so the option need not be the same object as the one in the
// group. With nothing playing no group matches.
bool holds(const ResolutionGroup& g, const StreamOption* option) {
  if (!option) return false;
  for (const StreamOption& o : g.groupOptions)
    if (o.fileKey() == option->fileKey()) return true;
  return false;
}

ui::Ref badge(ui::Context& cx, const std::string& text) {
  return ui::Box(
      {.padding = ui::Insets::symmetric(6, 2), .decoration = {.color = kWhite.withOpacity(0.1), .radius = 8}},
      ui::Text(text, {.style = AppTypography::body(10, {.color = c(cx).text, .weight = 600})}));
}

struct TierRow {
  std::string label;
  // Borrowed for the tierRow call: it points into the input or into the groups local to build.
  // Handlers that run later must hold a copy instead.
  const StreamOption* described;
  std::size_t files;
  bool selected, expanded;
  // onToggle stays empty for a group with a single file, and the row then has no unfold control.
  std::function<void()> onTap, onToggle;
  std::optional<std::string> audio;
};

ui::Ref tierRow(ui::Context& cx, const TierRow& r) {
  const AppColors& p = c(cx);
  const std::string detail = qualityTierDetail(*r.described, r.audio);
  ui::Refs text = {ui::Text(r.label, {.style = AppTypography::head(16, {.color = p.text, .weight = 700})})};
  if (!detail.empty())
    text.push_back(ui::Text(detail, {.style = AppTypography::body(11, {.color = p.mutedText}),
                                     .maxLines = 1,
                                     .overflow = ui::TextOverflow::ellipsis}));
  ui::Ref trailing = ui::Gap(12);
  // The unfold control is a separate target beside the row's main one, at least 44 by 44, so
  // tapping the file count opens the group without picking a file.
  if (r.onToggle) {
    trailing = ui::Semantics(
        {.flags = {.expanded = r.expanded}},
        Tactile({.onTap = r.onToggle},
                ui::ConstrainedBox(
                    {.minWidth = 44, .minHeight = 44},
                    ui::Padding({.horizontal = 10},
                                ui::Row({.mainAxisSize = ui::MainAxisSize::min, .spacing = 4},
                                        {ui::Text(std::to_string(r.files) + " files",
                                                  {.style = AppTypography::body(11, {.color = p.mutedText})}),
                                         ui::AnimatedRotation(
                                             r.expanded ? 0.5 : 0, {.durationMs = 180},
                                             AppIcon(AppIcons::chevronDown, {.size = 16, .color = p.mutedText}))}))),
                ui::Key("quality-toggle-" + r.label)));
  }
  ui::Ref line = ui::Row({ui::Expanded(Tactile({.onTap = r.onTap, .selected = r.selected},
                                               ui::Padding({.left = 15.5, .top = 10, .right = 8, .bottom = 10},
                                                           ui::Column({.crossAxis = ui::CrossAxisAlignment::start,
                                                                       .mainAxisSize = ui::MainAxisSize::min,
                                                                       .spacing = 2},
                                                                      text)))),
                          trailing});
  // The brand strip is laid over the row and is there in both states, transparent when unselected,
  // so selecting does not move the text. The row's left padding of 15.5 is the strip's 3.5 plus 12
  // of space.
  ui::Ref body = ui::Stack({line, ui::Positioned({.left = 0, .top = 0, .bottom = 0, .width = 3.5},
                                                 ui::ColoredBox(r.selected ? p.brand : ui::Color::transparent))});
  ui::Decoration fill{.color = r.selected ? p.brand.withOpacity(0.14) : kWhite.withOpacity(0.035), .radius = 14};
  // The border keeps its width of 1 in both states and changes only in colour, which leaves the
  // container a pure colour change to animate.
  fill.border = ui::Border::all(r.selected ? p.brand.withOpacity(0.45) : ui::Color::transparent, 1);
  return ui::AnimatedContainer({.decoration = fill, .clip = true}, {.durationMs = 160}, body);
}

ui::Ref fileRow(ui::Context& cx, const StreamOption& o, bool withLanguages, bool selected,
                std::function<void()> onTap) {
  const AppColors& p = c(cx);
  // formatSize serves here as the test for a known size; the text itself comes from sizeLabel.
  std::string first = formatSize(o.sizeBytes) ? o.sizeLabel() : tr("Unknown size");
  if (auto rate = o.bitrateLabel()) first += " · " + *rate;
  ui::Refs line = {ui::Text(first, {.style = AppTypography::body(12, {.color = p.text, .weight = 600})})};
  if (auto group = o.encoder()) line.push_back(badge(cx, *group));
  if (auto codec = o.codecLabel()) line.push_back(badge(cx, *codec));
  if (withLanguages)
    for (const std::string& code : o.languages) line.push_back(badge(cx, upperText(code)));
  // The second line falls back from the audio line to the variant label and then to the name.
  // value_or steps in for a missing value, not for an empty string; an empty result drops the
  // line.
  std::string second = o.audioLine(withLanguages).value_or(o.variantLabel.value_or(o.name));
  ui::Refs rows = {ui::Wrap({.spacing = 6, .runSpacing = 4}, line)};
  if (!second.empty())
    rows.push_back(ui::Text(second, {.style = AppTypography::body(10.5, {.color = p.mutedText}),
                                     .maxLines = 1,
                                     .overflow = ui::TextOverflow::ellipsis}));
  ui::Decoration fill{.color = kWhite.withOpacity(selected ? 0.13 : 0.03), .radius = 12};
  if (selected) fill.border = ui::Border::all(kWhite.withOpacity(0.22), 1);
  ui::Refs all = {ui::Expanded(ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min, .spacing = 3}, rows))};
  if (selected)
    all.push_back(ui::Box({.width = 8, .height = 8, .decoration = {.color = p.brand, .shape = ui::Shape::circle}}));
  return Tactile({.onTap = std::move(onTap), .selected = selected},
                 ui::Box({.padding = ui::Insets::symmetric(12, 9), .decoration = fill}, ui::Row({.spacing = 8}, all)));
}

class QualityPanelState : public ui::State<QualityPanel> {
 public:
  ui::Ref build(ui::Context& cx) override {
    const QualityPanelInput& in = view().input;
    // An index outside the list, such as -1, means no known file is playing: no row is then marked
    // and no group starts open.
    const StreamOption* playing =
        in.current >= 0 && static_cast<std::size_t>(in.current) < in.options.size() ? &in.options[in.current] : nullptr;
    const std::vector<ResolutionGroup> groups = groupByResolution(in.options);
    // Decided on the first build only. An empty set counts as decided, so a viewer who folds every
    // group does not see one spring open at the next rebuild.
    if (!_expanded) _expanded = openingRungs(groups, playing);
    // Languages are worth showing only where there is more than one audio choice.
    const bool withLanguages = in.audioChoiceCount > 1;

    ui::Refs rows;
    if (in.automatic) {
      const bool on = in.automatic->on;
      // The label is added only while Auto is on and has one, as in "Auto · 1080p"; otherwise the
      // row reads plain "Auto".
      const std::string label = on && in.automatic->label ? trf("Auto · {0}", {*in.automatic->label}) : tr("Auto");
      rows.push_back(PickerRow({.label = label, .selected = on, .onTap = [&cx] {
                                  closePlayerPanel(cx, QualityPanelPick{.automatic = true});
                                }}));
      rows.push_back(ui::Gap(10));
    }
    for (const ResolutionGroup& g : groups) {
      const std::string key = groupKey(g);
      const bool inGroup = holds(g, playing);
      // The group with the playing file describes that file, the others their first one. Tapping
      // the row picks the file described, so the playing group answers with the playing file and
      // not with its first. front() relies on groups not being empty.
      const StreamOption& described = inGroup ? *playing : g.groupOptions.front();
      const bool open = _expanded->count(key) > 0;
      std::optional<std::string> audio;
      if (rungAudioDiffers(g.groupOptions, withLanguages)) audio = described.audioLine(withLanguages);
      TierRow r{.label = qualityGroupLabel(g.heightLabel),
                .described = &described,
                .files = g.groupOptions.size(),
                .selected = inGroup,
                .expanded = open,
                .onTap = [this, &cx, described] { pick(cx, described); },
                .audio = audio};
      // The key is copied because the handler runs after this build, and setState brings the
      // rebuild that shows the change.
      if (g.groupOptions.size() >= 2) r.onToggle = [this, key] { setState([&] { toggle(key); }); };
      rows.push_back(tierRow(cx, r));
      if (open)
        for (const StreamOption& o : g.groupOptions) {
          rows.push_back(ui::Gap(6));
          const bool selected = playing && o.fileKey() == playing->fileKey();
          rows.push_back(
              ui::Padding({.left = 12}, fileRow(cx, o, withLanguages, selected, [this, &cx, o] { pick(cx, o); })));
        }
      rows.push_back(ui::Gap(8));
    }
    rows.push_back(
        ui::Padding({.left = 4, .top = 4, .bottom = 6},
                    ui::Text("REPORT", {.style = AppTypography::body(
                                            10.5, {.color = c(cx).mutedText, .letterSpacing = 1.2, .weight = 600})})));
    // Closes with a problem and no option, so the caller has to look at more than option to
    // understand a pick.
    rows.push_back(PickerRow({.label = "This file won't play", .onTap = [&cx] {
                                closePlayerPanel(cx, QualityPanelPick{.problem = PlaybackProblem::unplayable});
                              }}));
    return PlayerPanel(
        {.title = tr("Quality"),
         .content =
             ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min}, rows)});
  }

 private:
  // Opens the group that holds the playing file, provided it has at least two files; a single file
  // has nothing to unfold. Otherwise all groups start folded.
  static std::set<std::string> openingRungs(const std::vector<ResolutionGroup>& groups, const StreamOption* playing) {
    for (const ResolutionGroup& g : groups)
      if (g.groupOptions.size() >= 2 && holds(g, playing)) return {groupKey(g)};
    return {};
  }
  void toggle(const std::string& key) {
    // erase returns how many keys it removed, so 0 means the group was folded and is now opened.
    if (!_expanded->erase(key)) _expanded->insert(key);
  }
  // Answers with the index in the input list, which differs from the position inside a group. If
  // several options share a fileKey, the first one's index is given; if none matches, the panel
  // stays open.
  void pick(ui::Context& cx, const StreamOption& option) {
    const auto& options = view().input.options;
    for (std::size_t i = 0; i < options.size(); ++i)
      if (options[i].fileKey() == option.fileKey()) {
        closePlayerPanel(cx, QualityPanelPick{.option = static_cast<int>(i)});
        return;
      }
  }

  // Holds groupKey values. None means the opening state has not been worked out yet.
  std::optional<std::set<std::string>> _expanded;
};

}  // namespace

std::unique_ptr<ui::StateBase> QualityPanel::createState() const { return std::make_unique<QualityPanelState>(); }

}  // namespace bl
