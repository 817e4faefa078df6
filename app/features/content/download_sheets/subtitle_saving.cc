/*
 * Fetches one subtitle track, writes it as a .vtt file in the title's download folder and tells
 * the viewer how it went. A tap on a row starts _save, which calls saveCatalogueSubtitle, repeats
 * it while the service is still extracting the track, and turns the final answer into a snack bar.
 * Failures travel as values in SubtitleSaved rather than as exceptions. Rows may share a set of
 * saved row ids, which lets a rebuilt row start in its saved state.
 */
#include "features/content/download_sheets/subtitle_saving.h"

#include <system_error>

#include "core/i18n/tr.h"
#include "core/storage/app_storage.h"
#include "core/theme/app_colors.h"
#include "core/utils/pattern.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/tactile.h"
#include "features/content/download_sheets/download_scope.h"
#include "features/content/download_sheets/more_subtitles.h"
#include "features/content/download_sheets/sheet_icons.h"
#include "features/content/download_sheets/sheet_kit.h"
#include "features/download/download_location.h"
#include "features/download/download_manager.h"
#include "features/download/whole_file.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

// 36 waits of 5000 ms make 180 seconds of waiting between at most 37 attempts, with the time of
// the requests on top.
constexpr int kExtractWaits = 36;
constexpr std::int64_t kExtractWaitMs = 5000;

struct Notice {
  AppSnackKind kind;
  std::string title;
  std::string detail;
};

// A path means success and wins over the failure field. The detail is then the bare file name:
// "/media/Film.en.vtt" shows as "Film.en.vtt".
Notice noticeOf(const SubtitleSaved& s) {
  if (s.path) {
    const auto slash = s.path->find_last_of('/');
    return {AppSnackKind::success, tr("Subtitles saved"),
            slash == std::string::npos ? *s.path : s.path->substr(slash + 1)};
  }
  // An answer with neither path nor failure is treated as unavailable, which leaves the switch for
  // the general error below it. The switch has no default, so a new failure kind gets that same
  // general text until it has a case.
  switch (s.failure.value_or(SubtitleFetchFailure::unavailable)) {
    case SubtitleFetchFailure::dailyLimit:
      return {AppSnackKind::info, tr("Daily subtitle limit reached"),
              tr("You can download 50 subtitles a day. More after midnight.")};
    case SubtitleFetchFailure::premiumRequired:
      return {AppSnackKind::info, tr("A Premium subtitle"),
              tr("OpenSubtitles and release subtitles are for Premium members. Saved subtitles stay free.")};
    case SubtitleFetchFailure::extracting:
      return {AppSnackKind::info, tr("Still extracting that subtitle"),
              tr("It is being pulled out of the release. Try again shortly.")};
    case SubtitleFetchFailure::extractLimit:
      return {AppSnackKind::info, tr("Daily extraction limit reached"),
              tr("Saved and OpenSubtitles subtitles still work today.")};
    case SubtitleFetchFailure::signedOut:
      return {AppSnackKind::error, tr("Sign in to download subtitles"),
              tr("Your session has ended. Sign in again and retry.")};
    case SubtitleFetchFailure::unavailable:
      break;
  }
  return {AppSnackKind::error, tr("Could not save subtitles"), tr("Try again in a moment.")};
}

// Both lines are cut with an ellipsis, so a long title cannot push the save button out of the row.
// Without a detail the title stands alone, with no empty second line.
ui::Ref rowLines(const AppColors& c, const std::string& title, const std::optional<std::string>& detail) {
  ui::Ref first = ui::Text(title, {.style = {.size = 14, .weight = 600, .color = c.onSheet},
                                   .maxLines = 1,
                                   .overflow = ui::TextOverflow::ellipsis});
  if (!detail) return first;
  return ui::Column(
      {.crossAxis = ui::CrossAxisAlignment::start, .mainAxisSize = ui::MainAxisSize::min},
      {first, ui::Gap(2),
       ui::Text(*detail,
                {.style = {.size = 12, .color = c.mutedText}, .maxLines = 1, .overflow = ui::TextOverflow::ellipsis})});
}

}  // namespace

// With the stem "Film.1080p" and the language "en" the name is "Film.1080p.en.vtt" before
// cleaning, so it shares its beginning with the downloaded video. Without a stem, the title " Some
// Show " and the episode S01E02 give "Some Show.S01E02.en.vtt". A blank title becomes "subtitles".
// The language comes from the track, not from the save's optional language, which serves the fetch
// only.
std::string subtitleFileName(const std::optional<std::string>& stem, const SubtitleSave& s) {
  std::vector<std::string> parts;
  if (stem) {
    parts.push_back(*stem);
  } else {
    const std::string title = trimText(s.title);
    parts.push_back(title.empty() ? "subtitles" : title);
    if (s.episodeLabel) parts.push_back(*s.episodeLabel);
  }
  parts.push_back(s.track.language);
  parts.emplace_back("vtt");
  return DownloadLocation::cleanFileName(joinText(parts, "."), "subtitles.vtt");
}

base::Task<SubtitleSaved> saveCatalogueSubtitle(SubtitleSave s) {
  const SubtitleSaved unavailable{.failure = SubtitleFetchFailure::unavailable};
  try {
    auto fetching = SubtitleDownloadApi::fetchVtt(s.contentId, s.track.key, s.language);
    SubtitleFetch fetched = co_await fetching;
    // The service's own reason is passed on, so the caller can tell an extraction in progress,
    // which is worth another try, from a limit or an ended session.
    if (!fetched.vtt) co_return SubtitleSaved{.failure = fetched.failure};
    auto resolving = DownloadLocation::instance().resolveFor(s.isSeries, s.title);
    const std::string folder = co_await resolving;
    // The folder is checked only once the text has arrived, so a refused fetch ends before storage
    // is touched. A lack of access or an unusable folder is reported as unavailable.
    if (!DownloadLocation::ensureAccess() || !DownloadLocation::folderReady(folder)) co_return unavailable;
    auto naming = DownloadManager::localNameStem(s.contentId, s.episodeLabel);
    const auto stem = co_await naming;
    const std::string path = folder + "/" + subtitleFileName(stem, s);
    // Through a temporary file: a failed write never destroys a good subtitle of that name.
    try {
      writeWholeFile(path, path + ".part", *fetched.vtt);
    } catch (const std::system_error& e) {
      // A write error is noted with its message here; exceptions from the other steps go to the
      // outer catch and end as unavailable without a note.
      AppStorage::noteRefusal(e.what());
      co_return unavailable;
    }
    co_return SubtitleSaved{.path = path};
  } catch (...) {
    co_return unavailable;
  }
}

std::unique_ptr<ui::StateBase> SubtitleRow::createState() const { return std::make_unique<SubtitleRowState>(); }

ui::Ref SubtitleRowState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  const auto& row = view().catalogue;
  const std::string title =
      row ? moreSubtitleTitle(*row)
          : catalogueSubName(view().track.language) + " · " + view().episodeLabel.value_or("subtitles");
  const std::optional<std::string> detail = row ? moreSubtitleDetail(*row) : std::nullopt;
  ui::Ref button;
  // A saved row gets a plain tick with no tap handler. While saving, the spinner still sits in a
  // tappable circle, and _save itself ignores the extra taps.
  if (_saved) {
    button = ui::Box({.width = 40, .height = 40, .decoration = {.color = c.card, .shape = ui::Shape::circle}},
                     ui::Center(AppIcon(AppIcons::check, {.size = 18, .stroke = 2.2, .color = c.onSheet})));
  } else {
    ui::Ref face = _saving ? SmallSpinner(c.onPrimary)
                           : AppIcon(SheetIcons::download, {.size = 18, .stroke = 2.2, .color = c.onPrimary});
    button = Tactile({.onTap = [this] { base::spawn(_save()); }},
                     ui::Box({.width = 40, .height = 40, .decoration = {.color = c.ring, .shape = ui::Shape::circle}},
                             ui::Center(face)),
                     ui::Key("sub-save-" + view().episodeLabel.value_or("title") + "-" + view().track.key));
  }
  return ui::Box({.padding = ui::Insets::symmetric(14, 10),
                  .decoration = {.color = c.card, .radius = 12, .border = ui::Border::all(c.line, 1)}},
                 ui::Row({AppIcon(SheetIcons::subtitles, {.size = 18, .color = c.mutedText}), ui::Gap(12),
                          ui::Expanded(rowLines(c, title, detail)), ui::Gap(12), button}));
}

ui::Ref SubtitleSection(ui::Context& cx, std::int64_t contentId, const std::vector<SubtitleEntry>& entries,
                        ui::Ref above, std::shared_ptr<std::set<std::string>> saved) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs rows = {
      ui::Text("SUBTITLES", {.style = {.size = 11, .weight = 600, .color = c.mutedText, .letterSpacing = 0.8}}),
      ui::Gap(10)};
  if (above) {
    rows.push_back(std::move(above));
    rows.push_back(ui::Gap(10));
  }
  if (entries.empty())
    rows.push_back(ui::Text(tr("No subtitles in the library yet"), {.style = {.size = 14, .color = c.mutedText}}));
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i) rows.push_back(ui::Gap(8));
    const SubtitleEntry& e = entries[i];
    // Must match SubtitleRow::rowId(), for example "S01E02/" or "title/" followed by the track
    // key, so that the row's view key and its entry in the saved set are the same text.
    const std::string id = e.episodeLabel.value_or("title") + "/" + e.track.key;
    rows.push_back(ui::make<SubtitleRow>(contentId, e.track, e.episodeLabel, ui::Key(id), saved));
  }
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows));
}

// Runs detached from the tap, so the row may be disposed at any co_await. What the save needs is
// copied out of the view and the context beforehand, and alive is tested before either is used
// again.
base::Task<> SubtitleRowState::_save() {
  if (_saving || _saved) co_return;
  auto alive = _alive.guard();
  setState([&] { _saving = true; });
  const auto scope = DownloadScope::peek(context());
  const auto savedSet = view().saved;  // outlives the row, so a rebuilt row shows saved
  const std::string rowId = view().rowId();
  SubtitleSave save{.contentId = view().contentId,
                    .episodeLabel = view().episodeLabel,
                    .language = view().catalogue ? std::optional(view().catalogue->language) : std::nullopt,
                    .isSeries = view().episodeLabel.has_value(),
                    .title = scope ? scope->title : std::string(),
                    .track = view().track};
  SubtitleSaved answer;
  for (int waits = 0;; ++waits) {
    auto saving = saveCatalogueSubtitle(save);
    answer = co_await saving;
    // Anything but "extracting" ends the loop, as does the last permitted wait or a row that has
    // gone. If the first answer is extracting and the second has a path, there is one wait of 5
    // seconds and the row ends as saved.
    if (answer.failure != SubtitleFetchFailure::extracting || waits >= kExtractWaits || !alive) break;
    co_await base::delay(kExtractWaitMs);
    if (!alive) co_return;
  }
  // Done before the alive check: a file that was written counts as saved even if its row scrolled
  // away or was rebuilt in the meantime.
  if (answer.path && savedSet) savedSet->insert(rowId);
  if (!alive) co_return;
  // After a failure both flags are false, so the download button returns and the viewer can tap
  // again.
  setState([&] {
    _saving = false;
    _saved = answer.path.has_value();
  });
  const Notice n = noticeOf(answer);
  showAppSnackBar(context(), n.title, {.detail = n.detail, .kind = n.kind});
}

}  // namespace bl
