/*
 * Builds the part of the browse screen where tags are searched and picked. tagPickerSections() is
 * a plain function of its inputs: it shows search results if there is search text, otherwise a row
 * of categories followed by either every group in short or one group in full. It keeps no state;
 * taps go back through the toggle and pick callbacks, and the owner builds the sections again with
 * new inputs. The search field and the loading skeleton are separate pieces that the owner places
 * itself.
 */
#include "features/browse/tag_picker.h"

#include "core/formats.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_typography.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/tactile.h"
#include "features/browse/widgets/browse_icons.h"
#include "ui/decoration.h"
#include "ui/editing/text_field.h"
#include "ui/input/pointer.h"
#include "ui/layout.h"
#include "ui/scroll/scrollable.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {
namespace {

// Limit for a group's single scrolling row; tagSection() and the search results have none.
constexpr std::size_t kRowChips = 20;

// Wrapped in a Builder so that the colours come from the context the text is built in; the other
// helpers here do the same.
ui::Ref heading(const std::string& text) {
  return ui::Builder([text](ui::Context& cx) -> ui::Ref {
    return ui::Semantics({.role = ui::SemanticsRole::heading},
                         ui::Text(upperText(text), {.style = AppTypography::body(
                                                        11, {.color = c(cx).mutedText, .letterSpacing = 1.0})}));
  });
}

ui::Ref note(const std::string& text) {
  return ui::Builder([text](ui::Context& cx) -> ui::Ref {
    return ui::Padding({.vertical = 8}, ui::Text(text, {.style = AppTypography::prose(c(cx).mutedText, 14)}));
  });
}

// The hint is the search word that led to the tag, if there was one. The Builder captures by value
// and so keeps its own copy of the tag, which may therefore go away after this call.
ui::Ref tagChip(const VocabTag& tag, std::int64_t count, const std::optional<std::string>& hint,
                std::function<void()> onTap) {
  const std::string name = tag.name();
  // Screen readers get the full count, while the chip shows the compact one. A tag named "Plot 3"
  // found through "conspiracy" with 97 titles is spoken as "Plot 3, (conspiracy), 97 titles".
  std::string spoken = name;
  if (hint) spoken += ", (" + *hint + ")";
  spoken += ", " + trf("{0} titles", {formatThousands(count)});
  return ui::Builder([=](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    ui::Refs row = {ui::Text(name, {.style = AppTypography::body(13, {.color = p.text})})};
    if (hint) {
      row.push_back(ui::Gap(4));
      // Keeps a long hint from stretching the chip; the rest is cut with an ellipsis.
      row.push_back(ui::ConstrainedBox(ui::Constraints{.maxWidth = 140},
                                       ui::Text("· " + *hint, {.style = AppTypography::body(12, {.color = p.mutedText}),
                                                               .maxLines = 1,
                                                               .overflow = ui::TextOverflow::ellipsis})));
    }
    row.push_back(ui::Gap(6));
    row.push_back(ui::Text(formatCompact(count), {.style = AppTypography::body(11, {.color = p.mutedText})}));
    return Tactile(
        {.onTap = onTap, .semanticLabel = spoken},
        ui::Box({.height = 34,
                 .padding = ui::Insets::symmetric(12, 0),
                 .decoration = {.color = p.secondary, .radius = 999}},
                ui::Align({.widthFactor = 1}, ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(row)))),
        ui::Key("tag-" + tag.slug));
  });
}

// Outlined rather than filled, which sets it apart from the tag chips in the same row.
ui::Ref moreChip(const std::string& label, std::function<void()> onTap, const std::string& key) {
  return ui::Builder([=](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    return Tactile({.onTap = onTap, .semanticLabel = label},
                   ui::Box({.height = 34,
                            .padding = ui::Insets::symmetric(12, 0),
                            .decoration = {.radius = 999, .border = ui::Border::all(p.line, 1)}},
                           ui::Align({.widthFactor = 1},
                                     ui::Text(label, {.style = AppTypography::body(13, {.color = p.mutedText})}))),
                   ui::Key(key));
  });
}

// The vocabulary is captured by reference, unlike the other values, so it has to outlive each
// build of this row.
ui::Ref categories(const TagVocab& vocab, const std::string& selected, std::function<void(const std::string&)> pick) {
  return ui::Builder([&vocab, selected, pick](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    ui::Refs pills;
    auto pill = [&](const std::string& id, const std::string& label) {
      // Exactly one pill should be on, so the caller passes "all" when no group is chosen.
      const bool on = id == selected;
      if (!pills.empty()) pills.push_back(ui::Gap(4));
      pills.push_back(
          Tactile({.onTap = [pick, id] { pick(id); }, .semanticLabel = label, .selected = on},
                  ui::Box({.height = 34,
                           .padding = ui::Insets::symmetric(14, 0),
                           .decoration = {.color = on ? p.text : ui::Color::transparent, .radius = 999}},
                          ui::Center(ui::Text(
                              label, {.style = AppTypography::body(13, {.color = on ? p.background : p.mutedText})}))),
                  ui::Key("category-" + id)));
    };
    // Not a group of the vocabulary, so it is added by hand. Its id "all" is reserved:
    // tagPickerSections() never treats it as a group.
    pill("all", tr("All tags"));
    for (const TagGroup& g : vocab.groups) pill(g.id, tagDisplayName(g.label, g.am));
    return ui::Sized({.height = 34}, ui::ScrollView({.axis = ui::ScrollAxis::horizontal}, ui::Row(std::move(pills))));
  });
}

ui::Ref wrapped(ui::Refs chips) { return ui::Wrap({.spacing = 8, .runSpacing = 8}, std::move(chips)); }

// One group in the view of all tags: a header with the total and a single row of chips. The caller
// leaves out groups with an empty list.
ui::Ref tagGroup(const TagGroup& g, const std::vector<TagCount>& list, const TagPickerInputs& in) {
  const std::string name = tagDisplayName(g.label, g.am);
  const std::string id = g.id;
  // Shared by the "+N more" chip and the "All N" link; both open the group as a category. It holds
  // copies, since it runs long after this call.
  auto more = [pick = in.pick, id] { pick(id); };
  ui::Refs row;
  for (std::size_t i = 0; i < list.size() && i < kRowChips; ++i) {
    if (i) row.push_back(ui::Gap(8));
    // Copied into the callback because the list belongs to the caller and is gone by the time of a
    // tap.
    const std::string slug = list[i].tag->slug;
    row.push_back(tagChip(*list[i].tag, list[i].count, std::nullopt, [toggle = in.toggle, slug] { toggle(slug); }));
  }
  // With 25 tags the row ends in "+5 more"; with exactly 20 there is no such chip.
  if (list.size() > kRowChips) {
    row.push_back(ui::Gap(8));
    row.push_back(moreChip(trf("+{0} more", {std::to_string(list.size() - kRowChips)}), more, "more-" + id));
  }
  // Counts the whole list, not just the chips in the row, and is shown for short lists too.
  const std::string all = trf("All {0}", {std::to_string(list.size())});
  ui::Ref header = ui::Row({ui::Expanded(heading(name)), ui::Builder([all, more, id](ui::Context& cx) -> ui::Ref {
                              return Tactile({.onTap = more, .semanticLabel = all},
                                             ui::Text(all, {.style = AppTypography::body(12, {.color = c(cx).ring})}),
                                             ui::Key("all-" + id));
                            })});
  return ui::Padding(
      {.vertical = 8},
      ui::Column(
          {.crossAxis = ui::CrossAxisAlignment::stretch},
          {header, ui::Gap(8),
           ui::Sized({.height = 34}, ui::ScrollView({.axis = ui::ScrollAxis::horizontal}, ui::Row(std::move(row))))}));
}

// All tags of the list as chips that wrap over several lines. Without a title the heading and its
// gap are left out, as for a group that has no sections.
ui::Ref tagSection(std::optional<std::string> title, const std::vector<TagCount>& list, const TagPickerInputs& in) {
  ui::Refs chips;
  for (const TagCount& t : list) {
    const std::string slug = t.tag->slug;
    chips.push_back(tagChip(*t.tag, t.count, std::nullopt, [toggle = in.toggle, slug] { toggle(slug); }));
  }
  ui::Refs col;
  if (title) {
    col.push_back(heading(*title));
    col.push_back(ui::Gap(8));
  }
  col.push_back(wrapped(std::move(chips)));
  return ui::Padding({.vertical = 8}, ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(col)));
}

}  // namespace

ui::Refs tagPickerSections(const TagPickerInputs& in) {
  // Empty facets are passed on as null, and the search and the groups get the same pointer, so
  // both work from the same counts.
  const TagFacets* facets = in.facets.empty() ? nullptr : &in.facets;
  // Search goes over the tags of all groups and hides the categories, whichever one is chosen.
  if (!in.searchText.empty()) {
    const std::vector<FoundTag> found = findTags(in.vocab.tags, in.words, in.searchText, in.selected, facets);
    if (found.empty()) {
      // Words that are asked for but not there yet might still bring a match, so nothing is shown
      // rather than a claim that no tag exists.
      if (in.words.empty() && in.wordsAsked) return {};
      return {note(tr("No tag by that name."))};
    }
    ui::Refs chips;
    for (const FoundTag& f : found) {
      const std::string slug = f.tag->slug;
      chips.push_back(tagChip(*f.tag, f.count, f.match, [toggle = in.toggle, slug] { toggle(slug); }));
    }
    return {ui::Padding({.vertical = 8}, wrapped(std::move(chips)))};
  }
  // Stays null for "all" and also for an id the vocabulary doesn't hold, so an unknown category
  // falls back to the view of all groups.
  const TagGroup* chosen = nullptr;
  for (const TagGroup& g : in.vocab.groups)
    if (g.id == in.category && in.category != "all") {
      chosen = &g;
      break;
    }
  ui::Refs out = {categories(in.vocab, chosen ? chosen->id : "all", in.pick)};
  if (!chosen) {
    for (const TagGroup& g : in.vocab.groups) {
      // Groups left without a tag under the current choice disappear here; in the view of a single
      // group a note says so instead.
      const std::vector<TagCount> list = groupTags(in.vocab.tags, g.id, in.selected, facets);
      if (!list.empty()) out.push_back(tagGroup(g, list, in));
    }
    return out;
  }
  // Worked out for the whole group first, so that an empty group gives one note and not a row of
  // silently skipped sections.
  const std::vector<TagCount> list = groupTags(in.vocab.tags, chosen->id, in.selected, facets);
  if (list.empty()) {
    out.push_back(note(trf("No {0} tag goes with these.", {lowerText(tagDisplayName(chosen->label, chosen->am))})));
  } else if (chosen->sections.empty()) {
    out.push_back(tagSection(std::nullopt, list, in));
  } else {
    for (const TagSection& s : chosen->sections) {
      // The same lookup narrowed to one section; a section without tags gets no heading.
      const std::vector<TagCount> part = groupTags(in.vocab.tags, chosen->id, in.selected, facets, s.id);
      if (!part.empty()) out.push_back(tagSection(tagDisplayName(s.label, s.am), part, in));
    }
  }
  return out;
}

// The controller stays with the caller and must live as long as the field. onTap and onChanged are
// separate so the caller can start loading on the press, before any text is typed.
ui::Ref TagSearchField(ui::TextEditingController* controller, std::function<void()> onTap,
                       std::function<void(const std::string&)> onChanged) {
  return ui::Builder([=](ui::Context& cx) -> ui::Ref {
    const AppColors& p = c(cx);
    return ui::Box(
        {.height = 46, .padding = ui::Insets::symmetric(14, 0), .decoration = {.color = p.card, .radius = 14}},
        ui::Row({AppIcon(BrowseIcons::magnifier, {.size = 17, .color = p.mutedText}), ui::Gap(10),
                 ui::Expanded(
                     ui::Keyed(ui::Key("tag-search"),
                               ui::Listener({.onDown = [onTap](const ui::PointerDetails&) { onTap(); }},
                                            ui::TextField({.controller = controller,
                                                           .hint = tr("Find a tag"),
                                                           .style = AppTypography::body(14, {.color = p.text}),
                                                           .hintStyle = AppTypography::body(14, {.color = p.mutedText}),
                                                           .action = ui::TextInputAction::search,
                                                           .onChanged = onChanged}))))}));
  });
}

// Stands in for the picker until the vocabulary arrives. Its height of 34 equals that of the
// category row.
ui::Ref TagGroupSkeleton() {
  return ui::Builder([](ui::Context& cx) -> ui::Ref {
    ui::Refs pills;
    for (int i = 0; i < 6; ++i) {
      if (i) pills.push_back(ui::Gap(8));
      // Widths repeat in threes, 70, 88 and 106, so the row looks like tags of different lengths.
      pills.push_back(ui::Box({.width = 70.0 + 18 * (i % 3),
                               .height = 34,
                               .decoration = {.color = c(cx).secondary.withOpacity(0.5), .radius = 999}}));
    }
    return ui::Keyed("tag-skeleton", ui::Sized({.height = 34}, ui::Row(std::move(pills))));
  });
}

}  // namespace bl
