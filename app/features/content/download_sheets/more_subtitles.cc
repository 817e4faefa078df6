#include "features/content/download_sheets/more_subtitles.h"

#include <algorithm>
#include <map>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/tactile.h"
#include "features/content/download_sheets/subtitle_saving.h"
#include "features/player/data/catalogue_subtitles.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

int rankOf(const std::string& language) { return language == "eng" ? 0 : language == "und" ? 2 : 1; }

std::string languageName(const std::string& language) {
  return language == "und" ? tr("Unknown language") : catalogueSubName(language);
}

}  // namespace

std::vector<MoreSubtitleGroup> groupMoreSubtitles(const std::vector<CatalogSubtitle>& rows) {
  std::vector<MoreSubtitleGroup> groups;
  std::map<std::string, std::size_t> at;
  for (const auto& row : rows) {
    auto [it, added] = at.try_emplace(row.language, groups.size());
    if (added) groups.push_back({.language = row.language, .name = languageName(row.language)});
    groups[it->second].rows.push_back(row);
  }
  std::stable_sort(groups.begin(), groups.end(), [](const MoreSubtitleGroup& a, const MoreSubtitleGroup& b) {
    const int ra = rankOf(a.language), rb = rankOf(b.language);
    return ra != rb ? ra < rb : a.name < b.name;
  });
  return groups;
}

std::string moreSubtitleTitle(const CatalogSubtitle& row) {
  std::vector<std::string> flags;
  if (row.forced) flags.emplace_back("forced");
  if (row.hearingImpaired) flags.emplace_back("SDH");
  if (row.machineTranslated) flags.push_back(tr("machine translated"));
  std::string title = row.fromRelease() ? tr("From our release") : "OpenSubtitles";
  if (!flags.empty()) title += " · " + joinText(flags, ", ");
  return title;
}

std::optional<std::string> moreSubtitleDetail(const CatalogSubtitle& row) {
  if (row.release) {
    std::string name = *row.release;
    for (const char* ext : {".mkv", ".mp4", ".avi"}) {
      if (endsWith(name, ext)) {
        name.resize(name.size() - 4);
        break;
      }
    }
    return name;
  }
  return row.resolution;
}

std::unique_ptr<ui::StateBase> MoreSubtitlesSection::createState() const {
  return std::make_unique<MoreSubtitlesSectionState>();
}

ui::Ref MoreSubtitlesSectionState::_languageHeader(ui::Context& cx, const MoreSubtitleGroup& group) {
  const AppColors& c = AppColors::of(cx);
  const bool open = _expanded.contains(group.language);
  const std::size_t n = group.rows.size();
  const std::string count = std::to_string(n) + (n == 1 ? " option" : " options");
  const std::string language = group.language;
  return ui::Semantics(
      {.flags = {.expanded = open}},
      Tactile(
          {.onTap =
               [this, language] {
                 setState([&] {
                   if (!_expanded.erase(language)) _expanded.insert(language);
                 });
               },
           .semanticLabel = group.name + ", " + count},
          ui::Box({.padding = ui::Insets::symmetric(14, 12),
                   .decoration = {.color = c.card, .radius = 12, .border = ui::Border::all(c.line, 1)}},
                  ui::Row({ui::Expanded(ui::Text(group.name, {.style = {.size = 14, .weight = 600, .color = c.onSheet},
                                                              .maxLines = 1,
                                                              .overflow = ui::TextOverflow::ellipsis})),
                           ui::Gap(8), ui::Text(count, {.style = {.size = 12, .color = c.mutedText}}), ui::Gap(8),
                           AppIcon(open ? AppIcons::chevronUp : AppIcons::chevronDown,
                                   {.size = 16, .stroke = 2, .color = c.mutedText})})),
          ui::Key("more-subs-" + group.language)));
}

ui::Ref MoreSubtitlesSectionState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  const auto groups = groupMoreSubtitles(view().rows);
  const std::string languages = groups.size() == 1 ? "language" : "languages";
  ui::Refs rows = {
      ui::Text("MORE SUBTITLES", {.style = {.size = 11, .weight = 600, .color = c.mutedText, .letterSpacing = 0.8}}),
      ui::Gap(4),
      ui::Text(trf("{0} {1} from OpenSubtitles and our releases · Premium",
                   {static_cast<std::int64_t>(groups.size()), languages}),
               {.style = {.size = 12, .color = c.mutedText}}),
      ui::Gap(10)};
  for (std::size_t g = 0; g < groups.size(); ++g) {
    if (g) rows.push_back(ui::Gap(8));
    rows.push_back(_languageHeader(cx, groups[g]));
    if (!_expanded.contains(groups[g].language)) continue;
    for (const auto& row : groups[g].rows) {
      CatalogueSubTrack track{.key = row.key, .language = row.language, .label = row.label};
      rows.push_back(ui::Gap(8));
      rows.push_back(ui::make<SubtitleRow>(view().contentId, std::move(track), std::nullopt,
                                           ui::Key("more-row-" + row.key), nullptr, row));
    }
  }
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows));
}

}  // namespace bl
