#include "features/content/download_sheets/series_subtitles.h"

#include <algorithm>
#include <map>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "features/content/download_sheets/download_scope.h"
#include "features/content/download_sheets/sheet_icons.h"
#include "features/content/download_sheets/sheet_kit.h"
#include "features/content/download_sheets/subtitle_saving.h"
#include "features/download/data/episode_label.h"
#include "features/player/data/catalogue_subtitles.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

std::string baseOf(const CatalogueSubTrack& t) {
  std::string base = subtitleLanguageBase(t.language);
  return base.empty() ? "und" : base;
}

int rankOf(const std::string& code) { return code == "eng" ? 0 : code == "und" ? 2 : 1; }

std::vector<SubtitleEpisode> episodesOf(const SubtitleListing& listing, std::int64_t season) {
  std::vector<SubtitleEpisode> out;
  for (const auto& e : listing.episodes)
    if (e.season == season) out.push_back(e);
  return out;
}

}  // namespace

std::string subtitleLanguageName(const std::string& code) {
  return code == "und" ? tr("Unknown language") : catalogueSubName(code);
}

std::vector<LanguageCount> subtitleLanguagesOf(const std::vector<SubtitleEpisode>& episodes) {
  std::vector<LanguageCount> out;
  for (const auto& e : episodes)
    for (const auto& t : e.tracks) {
      const std::string code = baseOf(t);
      auto at = std::find_if(out.begin(), out.end(), [&](const LanguageCount& l) { return l.code == code; });
      if (at == out.end()) at = out.insert(out.end(), {.code = code, .name = subtitleLanguageName(code)});
      ++at->count;
    }
  std::stable_sort(out.begin(), out.end(), [](const LanguageCount& a, const LanguageCount& b) {
    if (rankOf(a.code) != rankOf(b.code)) return rankOf(a.code) < rankOf(b.code);
    return a.name < b.name;
  });
  return out;
}

std::vector<std::int64_t> subtitleSeasons(const SubtitleListing& listing) {
  std::set<std::int64_t> seasons;
  for (const auto& e : listing.episodes) seasons.insert(e.season);
  return {seasons.begin(), seasons.end()};
}

std::optional<std::string> zipLanguageOf(const std::optional<std::string>& shown,
                                         const std::vector<LanguageCount>& languages) {
  if (shown) return shown;
  for (const auto& l : languages)
    if (l.code == "eng") return l.code;
  for (const auto& l : languages)
    if (l.code != "und") return l.code;
  return std::nullopt;
}

// ---------------------------------------------------------------- the section

std::unique_ptr<ui::StateBase> SeriesSubtitleSection::createState() const {
  return std::make_unique<SeriesSubtitleSectionState>();
}

ui::Ref SeriesSubtitleSectionState::build(ui::Context& cx) {
  const SubtitleListing& listing = view().listing;
  const auto seasons = subtitleSeasons(listing);
  std::optional<std::int64_t> season;
  if (_season && std::find(seasons.begin(), seasons.end(), *_season) != seasons.end())
    season = _season;
  else if (!seasons.empty())
    season = seasons.front();
  const auto episodes = season ? episodesOf(listing, *season) : std::vector<SubtitleEpisode>{};
  const auto languages = subtitleLanguagesOf(episodes);
  std::optional<std::string> language;
  if (_language && std::any_of(languages.begin(), languages.end(), [&](const auto& l) { return l.code == *_language; }))
    language = _language;

  ui::Refs block;
  if (seasons.size() >= 2) {
    ui::Refs chips;
    for (const auto s : seasons)
      chips.push_back(SheetChip(cx, {.label = trf("Season {0}", {s}),
                                     .count = static_cast<int>(episodesOf(listing, s).size()),
                                     .selected = season == s,
                                     .onTap = [this, s] { setState([&] { _season = s; }); },
                                     .key = "sub-season-" + std::to_string(s)}));
    block.push_back(ChipRow(std::move(chips), 0));
  }
  if (languages.size() >= 2) {
    int all = 0;
    for (const auto& l : languages) all += l.count;
    ui::Refs chips = {SheetChip(cx, {.label = tr("All languages"),
                                     .count = all,
                                     .selected = !language,
                                     .onTap = [this] { setState([&] { _language.reset(); }); },
                                     .key = "sub-lang-all"})};
    for (const auto& l : languages)
      chips.push_back(SheetChip(cx, {.label = l.name,
                                     .count = l.count,
                                     .selected = language == l.code,
                                     .onTap = [this, code = l.code] { setState([&] { _language = code; }); },
                                     .key = "sub-lang-" + l.code}));
    if (!block.empty()) block.push_back(ui::Gap(8));
    block.push_back(ChipRow(std::move(chips), 0));
  }
  const auto zipLanguage = zipLanguageOf(language, languages);
  if (season && zipLanguage) {
    if (!block.empty()) block.push_back(ui::Gap(10));
    block.push_back(ui::make<SeasonZipRow>(view().contentId, *season, *zipLanguage, episodes));
  }
  std::vector<SubtitleEntry> entries;
  for (const auto& e : episodes)
    for (const auto& t : e.tracks)
      if (!language || baseOf(t) == *language)
        entries.push_back({.track = t, .episodeLabel = episodeLabelFor(e.season, e.episode)});
  ui::Ref above;
  if (!block.empty()) above = ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(block));
  return SubtitleSection(cx, view().contentId, entries, above, _saved);
}

// ---------------------------------------------------------------- the season zip

SeasonZipRow::SeasonZipRow(std::int64_t contentId, std::int64_t season, std::string language,
                           std::vector<SubtitleEpisode> episodes)
    : StatefulView(ui::Key("season-zip-" + std::to_string(season) + "-" + language)),
      contentId(contentId),
      season(season),
      language(std::move(language)),
      episodes(std::move(episodes)) {}

std::unique_ptr<ui::StateBase> SeasonZipRow::createState() const { return std::make_unique<SeasonZipRowState>(); }

ui::Ref SeasonZipRowState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  ui::Ref end = _saving  ? SmallSpinner(c.ring)
                : _saved ? AppIcon(AppIcons::check, {.size = 18, .stroke = 2.2, .color = c.ring})
                         : AppIcon(SheetIcons::download, {.size = 18, .stroke = 2.2, .color = c.ring});
  const std::string text =
      "Season " + std::to_string(view().season) + " in " + catalogueSubName(view().language) + " as one .zip";
  return Tactile({.onTap = [this] { base::spawn(_save()); }},
                 ui::Box({.padding = ui::Insets::symmetric(14, 12),
                          .decoration = {.color = c.ring.withOpacity(0.12),
                                         .radius = 12,
                                         .border = ui::Border::all(c.ring.withOpacity(0.35), 1)}},
                         ui::Row({AppIcon(SheetIcons::archive, {.size = 18, .color = c.ring}), ui::Gap(12),
                                  ui::Expanded(ui::Text(text, {.style = {.size = 14, .weight = 600, .color = c.onSheet},
                                                               .maxLines = 1,
                                                               .overflow = ui::TextOverflow::ellipsis})),
                                  ui::Gap(12), end})),
                 ui::Key("season-subtitles-zip"));
}

base::Task<> SeasonZipRowState::_save() {
  if (_saving || _saved) co_return;
  auto alive = _alive.guard();
  setState([&] { _saving = true; });
  const auto scope = DownloadScope::peek(context());
  SeasonZipOptions ask{.contentId = view().contentId,
                       .title = scope ? scope->title : std::string(),
                       .season = static_cast<int>(view().season),
                       .languages = {view().language}};
  for (const auto& e : view().episodes) ask.namedAfter.push_back(episodeLabelFor(e.season, e.episode));
  auto saving = saveSeasonSubtitleZip(std::move(ask));
  const SeasonZipSaved answer = co_await saving;
  if (!alive) co_return;
  setState([&] {
    _saving = false;
    _saved = answer.path.has_value();
  });
  if (answer.path) {
    const std::string name = answer.path->substr(answer.path->find_last_of('/') + 1);
    showAppSnackBar(context(), tr("Subtitles saved"), {.detail = name, .kind = AppSnackKind::success});
  } else if (answer.failure == SubtitleFetchFailure::dailyLimit) {
    showAppSnackBar(
        context(), tr("Daily season zip limit reached"),
        {.detail = tr("You can save 20 season zips a day. More after midnight."), .kind = AppSnackKind::info});
  } else if (answer.failure == SubtitleFetchFailure::signedOut) {
    showAppSnackBar(context(), tr("Sign in to download subtitles"), {.kind = AppSnackKind::info});
  } else {
    showAppSnackBar(context(), tr("Could not save the zip"),
                    {.detail = tr("Try again in a moment."), .kind = AppSnackKind::error});
  }
}

}  // namespace bl
