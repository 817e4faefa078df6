/*
 * Loads what a title offers for download, leads the user through one choice per step, and hands
 * the chosen file or episodes to the functions that start a download. ReleasePicker holds the
 * choices and says which steps exist; the state here makes the requests and keeps the open folder
 * path. A film's files come straight from _load(), while a series is read in stages: seasons, then
 * the copies of a season, then the folders of a copy. These loads can outlast the sheet or the
 * choice that began them, so a result is stored only after _alive is checked, and copies and
 * folders also compare a counter that a newer load raises. _busy keeps a second start, link copy
 * or Next from running beside the first.
 */
#include "features/content/download_sheets/release_files_sheet.h"

#include <algorithm>
#include <numeric>

#include "core/api/api_exception.h"
#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_snack_bar.h"
#include "features/content/download_sheets/download_batch.h"
#include "features/content/download_sheets/file_starts.h"
#include "features/content/download_sheets/sheet_icons.h"
#include "features/content/download_sheets/sheet_kit.h"
#include "features/content/download_sheets/sheet_sources.h"
#include "features/download/data/episode_label.h"
#include "features/player/data/episode_numbering.h"
#include "features/shell/app_sheet.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/media.h"
#include "ui/navigation/navigator.h"
#include "ui/scroll/scrollable.h"
#include "ui/text.h"

namespace bl {

namespace {

// Upper bound on the pages read for one folder, counting the page the caller already holds, so at
// most 39 more requests follow it. It ends the loop in _folderFiles() even if the reported total
// is never reached.
constexpr int kMaxPages = 40;

// The subfolders flag matters only for the episodes step, where the same step shows either folders
// to open or files to tick.
std::string stepHeading(ReleaseStep step, bool subfolders) {
  switch (step) {
    case ReleaseStep::season:
      return tr("Choose a season");
    case ReleaseStep::copy:
    case ReleaseStep::quality:
      return tr("Choose quality");
    case ReleaseStep::episodes:
      return subfolders ? tr("Choose a folder") : tr("Choose episodes");
    case ReleaseStep::audio:
      return tr("Choose audio");
    case ReleaseStep::file:
      return tr("Choose a copy");
  }
  // There is no default case above, so a compiler that warns about unhandled enumerators can point
  // here when a step is added.
  return {};
}

// Identifies a file by its post, for example "12:345" for channel 12 and message 345. A missing id
// counts as 0, so files lacking both ids share "0:0" and count as one.
std::string pairKey(const DownloadFile& f) {
  return std::to_string(f.channelId.value_or(0)) + ":" + std::to_string(f.messageId.value_or(0));
}

}  // namespace

std::unique_ptr<ui::StateBase> ReleaseFilesSheet::createState() const {
  return std::make_unique<ReleaseFilesSheetState>();
}

// The picker must be in place before _load() is spawned, because the load writes its results into
// it.
void ReleaseFilesSheetState::initState() {
  _picker = ReleasePicker(view().args.runtimeMinutes);
  base::spawn(_load());
}

// ---------------------------------------------------------------- loading

base::Task<> ReleaseFilesSheetState::_load() {
  // Taken before the first wait, so the coroutine can still ask whether the state exists after it
  // is gone. Members and view() may be used after a wait only once this tests true.
  auto alive = _alive.guard();
  setState([&] {
    _loading = true;
    _failed = false;
  });
  const std::int64_t id = view().args.contentId;
  // The caller's isSeries is only a first guess. When the matching source is empty the other one
  // is asked, and an answer there flips the flag: a title marked as a series with no seasons but 3
  // files is shown as a film.
  bool series = view().args.isSeries;
  std::vector<DownloadSeason> rows;
  std::vector<DownloadFile> files;
  try {
    if (series) {
      auto reading = ReleaseFilesHooks::seasons(id, true);
      rows = co_await reading;
      if (!alive) co_return;
      if (rows.empty()) {
        auto fetching = ReleaseFilesHooks::files(id);
        files = co_await fetching;
        if (!files.empty()) series = false;
      }
    } else {
      auto fetching = ReleaseFilesHooks::files(id);
      files = co_await fetching;
      if (!alive) co_return;
      if (files.empty()) {
        auto reading = ReleaseFilesHooks::seasons(id, true);
        rows = co_await reading;
        if (!rows.empty()) series = true;
      }
    }
  } catch (...) {
    // The failure may arrive after the sheet has closed, when there is no state left to update.
    if (alive)
      setState([&] {
        _loading = false;
        _failed = true;
      });
    co_return;
  }
  if (!alive) co_return;
  setState([&] {
    _picker.setSeries(series);
    _loading = false;
    if (series)
      _setSeasons(rows);
    else
      _picker.setFiles(std::move(files));
  });
}

// Selects the first group at once, so the copies of that season start loading before the user taps
// anything. Runs inside the setState of _load(), after the picker has been told it holds a series.
void ReleaseFilesSheetState::_setSeasons(const std::vector<DownloadSeason>& rows) {
  _picker.setSeasons(rows);
  const auto& groups = _picker.groups();
  _pickGroup(groups.empty() ? std::nullopt : std::optional<SeasonGroup>(groups.front()));
  _picker.setStep(_picker.steps().front());
}

// Makes the group current and starts loading its copies. Without a group nothing is requested and
// the loading flag is left alone.
void ReleaseFilesSheetState::_pickGroup(std::optional<SeasonGroup> group) {
  auto wanted = _picker.pickGroup(std::move(group));
  if (!_picker.group()) return;
  // Each pick raises the ticket. If season 1 was picked with ticket 1 and season 2 with ticket 2,
  // the late answer for season 1 finds 1 != 2 and is dropped.
  const int ticket = ++_copiesTicket;
  _picker.setCopiesLoading(true);
  base::spawn(_loadCopies(std::move(wanted), ticket));
}

// Collects the sub-folders of all the season's nodes first and stores them in one go, so the
// picker doesn't see a half-loaded season. A node that fails, or that lists files instead of
// folders, is stored with no children.
base::Task<> ReleaseFilesSheetState::_loadCopies(std::vector<DownloadNode> nodes, int ticket) {
  auto alive = _alive.guard();
  const std::int64_t id = view().args.contentId;
  // Every folder of the season is asked at once.
  std::vector<base::Task<PremiumListing>> asks;
  for (const auto& n : nodes) asks.push_back(ReleaseFilesHooks::node(n.buttonId, id, 0));
  std::vector<std::pair<std::string, std::vector<DownloadNode>>> found;
  for (std::size_t i = 0; i < asks.size(); ++i) {
    std::vector<DownloadNode> children;
    try {
      PremiumListing listing = co_await asks[i];
      if (auto* listed = std::get_if<PremiumNodes>(&listing))
        for (const auto& n : listed->nodes) children.push_back(downloadNodeOf(n));
    } catch (...) {
      // No children: the season's own folder stands as its copy.
    }
    // asks and nodes run in parallel by index, so the answer at i belongs to the folder at i.
    found.emplace_back(nodes[i].buttonId, std::move(children));
  }
  if (!alive || ticket != _copiesTicket) co_return;
  bool open = false;
  setState([&] {
    for (auto& [buttonId, children] : found) _picker.setChildren(buttonId, std::move(children));
    _picker.copiesLoaded();
    // settleStep() needs the children and the finished flag set above. Its result says whether the
    // copy's folder has to be opened now.
    open = _picker.settleStep();
  });
  if (open) _openCopy();
  // Next was tapped while the copies were loading. The flag is cleared before moving on so the
  // step advances once, and _busy is released because _next() had set it.
  if (_nextWhenLoaded) {
    _nextWhenLoaded = false;
    setState([&] { _busy = false; });
    _advance();
  }
}

// Starts again at the copy's top folder, so a path left from another copy can't leak into Back. A
// copy without a node leaves the path empty and loads nothing.
void ReleaseFilesSheetState::_openCopy() {
  _path.clear();
  const auto& copy = _picker.copy();
  if (copy && copy->node) base::spawn(_openNode(*copy->node, true));
}

// Gathers the files of a folder across its pages, starting from the page already fetched.
// Duplicates between pages are dropped and the order of arrival is kept.
base::Task<std::vector<DownloadFile>> ReleaseFilesSheetState::_folderFiles(PremiumFiles page,
                                                                           const std::string& buttonId) {
  std::vector<DownloadFile> files;
  std::set<std::string> seen;
  for (int pages = 1;; ++pages) {
    std::size_t added = 0;
    for (const auto& f : page.files) {
      DownloadFile file = downloadFileOfNode(f);
      if (seen.insert(pairKey(file)).second) {
        files.push_back(std::move(file));
        ++added;
      }
    }
    // A page that adds nothing new ends the loop, which guards against a source that repeats
    // itself. With a total of 120 and pages of 50, the loop reads offsets 0, 50 and 100 and stops
    // once 120 distinct files are held.
    if (added == 0 || static_cast<std::int64_t>(files.size()) >= page.total || pages >= kMaxPages) break;
    auto reading = ReleaseFilesHooks::node(buttonId, view().args.contentId, page.offset + page.pageSize);
    PremiumListing next = co_await reading;
    auto* more = std::get_if<PremiumFiles>(&next);
    // A listing that turns into folders midway ends the reading, and the files gathered so far are
    // returned.
    if (!more) break;
    page = std::move(*more);
  }
  co_return files;
}

// Shows a folder's content: sub-folders go to _nodes, files go to the picker as episodes. Pass
// push as true when going deeper, and false when the node is already the last entry of _path, as
// on Back or a retry.
base::Task<> ReleaseFilesSheetState::_openNode(DownloadNode node, bool push) {
  auto alive = _alive.guard();
  // A later call raises the counter, so an older request that answers afterwards neither replaces
  // the newer folder nor reports its failure.
  const int generation = ++_generation;
  setState([&] {
    if (push) _path.push_back(node);
    // The old sub-folders and episodes go before the request, so nothing from the previous folder
    // can be tapped or counted while the new one loads.
    _nodes.clear();
    _picker.clearFolder();
    _nodeLoading = true;
    _nodeFailed = false;
  });
  const std::int64_t id = view().args.contentId;
  try {
    auto reading = ReleaseFilesHooks::node(node.buttonId, id, 0);
    PremiumListing listing = co_await reading;
    if (!alive || generation != _generation) co_return;
    if (auto* listed = std::get_if<PremiumNodes>(&listing)) {
      setState([&] {
        _nodeLoading = false;
        for (const auto& n : listed->nodes) _nodes.push_back(downloadNodeOf(n));
      });
      co_return;
    }
    auto collecting = _folderFiles(std::get<PremiumFiles>(std::move(listing)), node.buttonId);
    auto files = co_await collecting;
    // These two lookups only add marks to the rows. If either fails its set stays empty and the
    // episodes are still shown.
    std::set<std::string> owned, downloading;
    try {
      auto asking = ReleaseFilesHooks::owned(id);
      owned = co_await asking;
    } catch (...) {
    }
    try {
      auto asking = ReleaseFilesHooks::downloading(id);
      downloading = co_await asking;
    } catch (...) {
    }
    // Checked again because reading the pages and both lookups took further waits.
    if (!alive || generation != _generation) co_return;
    const auto season = _picker.seasonLabel();
    std::set<std::string> ownedKeys, downloadingKeys;
    auto ordered = inEpisodeOrder(files);
    // The device's records are matched by episode label, running downloads by file name or label.
    // The results are stored under releaseFileKey().
    for (const auto& f : ordered) {
      const auto label = episodeLabelOf(f.fileName, {.seasonLabel = season});
      if (label && owned.contains(*label)) ownedKeys.insert(releaseFileKey(f));
      if (downloading.contains(f.fileName) || (label && downloading.contains(*label)))
        downloadingKeys.insert(releaseFileKey(f));
    }
    setState([&] {
      _nodeLoading = false;
      _picker.setEpisodes(std::move(ordered), std::move(ownedKeys), std::move(downloadingKeys));
    });
    // Started after the episodes are stored, since it reads them from the picker. The rows appear
    // at once and the titles follow.
    base::spawn(_loadEpisodeTitles());
  } catch (const ApiException& e) {
    if (!alive || generation != _generation) co_return;
    // A refusal for lack of access leads to the premium offer instead of a retry message. The root
    // context is fetched before the sheet closes, because the offer has to open from something
    // that remains.
    if (e.status() == 401 || e.status() == 403) {
      ui::Context& root = ui::Navigator::rootOf(context()).context();
      _closeSheet();
      base::spawn(openPremiumOffer(root, std::nullopt));
      co_return;
    }
    setState([&] {
      _nodeLoading = false;
      _nodeFailed = true;
    });
  } catch (...) {
    if (!alive || generation != _generation) co_return;
    setState([&] {
      _nodeLoading = false;
      _nodeFailed = true;
    });
  }
}

// ---------------------------------------------------------------- moving between steps

void ReleaseFilesSheetState::_next() {
  if (_busy) return;
  if (_picker.copiesLoading()) {
    setState([&] { _busy = true; });
    _nextWhenLoaded = true;
    return;
  }
  _advance();
}

// The steps are read afresh because choices can change the list. On the last step, or with a step
// no longer in the list, nothing happens.
void ReleaseFilesSheetState::_advance() {
  const auto steps = _picker.steps();
  auto at = std::find(steps.begin(), steps.end(), _picker.step());
  if (at == steps.end() || at + 1 == steps.end()) return;
  setState([&] { _picker.setStep(*(at + 1)); });
  // Entering the episodes step reloads the copy's folder, as the chosen copy may differ from the
  // one opened before.
  if (_picker.step() == ReleaseStep::episodes) _openCopy();
}

// Climbs one folder before it leaves the step: with a path of two folders the first Back reopens
// the top one, the second goes to the previous step.
void ReleaseFilesSheetState::_back() {
  if (_picker.step() == ReleaseStep::episodes && _path.size() > 1) {
    _path.pop_back();
    base::spawn(_openNode(_path.back(), false));
    return;
  }
  const auto steps = _picker.steps();
  auto at = std::find(steps.begin(), steps.end(), _picker.step());
  if (at == steps.end() || at == steps.begin()) return;
  setState([&] { _picker.setStep(*(at - 1)); });
}

void ReleaseFilesSheetState::_closeSheet() {
  if (mounted()) ui::Navigator::of(context()).maybePop();
}

// Common end of both kinds of start. The refusal is told through the root context because the
// sheet is closing by then.
void ReleaseFilesSheetState::_settleStart(ui::Context& root, bool declined, const std::optional<std::string>& refusal) {
  setState([&] { _busy = false; });
  if (declined) return;  // the sheet stays with its choices
  _closeSheet();
  tellStartRefused(root, refusal);
}

void ReleaseFilesSheetState::_finish() {
  if (_busy) return;
  base::spawn(_picker.series() ? _startEpisodes() : _startFile());
}

// Does nothing without a chosen file that has a post. The root context is taken before the wait,
// and the lambda lets the start ask whether the sheet still exists.
base::Task<> ReleaseFilesSheetState::_startFile() {
  const auto file = _picker.file();
  if (!file || !hasPost(*file)) co_return;
  auto alive = _alive.guard();
  setState([&] { _busy = true; });
  ui::Context& root = ui::Navigator::rootOf(context()).context();
  SingleStart start{.file = *file,
                    .contentId = view().args.contentId,
                    .title = view().args.title,
                    .posterUrl = view().args.posterUrl,
                    .isSeries = false};
  auto starting = startOneFile(
      root, [alive] { return bool(alive); }, std::move(start));
  const StartOutcome outcome = co_await starting;
  if (alive) _settleStart(root, outcome.declined, outcome.refusal);
}

// An empty selection returns before _busy is set, so the sheet isn't left blocked.
base::Task<> ReleaseFilesSheetState::_startEpisodes() {
  auto chosen = _picker.chosenEpisodes();
  if (chosen.empty()) co_return;
  auto alive = _alive.guard();
  setState([&] { _busy = true; });
  ui::Context& root = ui::Navigator::rootOf(context()).context();
  BatchRequest batch{.files = std::move(chosen),
                     .contentId = view().args.contentId,
                     .backdropUrl = view().args.posterUrl,
                     .seasonLabel = _picker.seasonLabel(),
                     .title = view().args.title};
  auto starting = startDownloadBatch(
      root, [alive] { return bool(alive); }, std::move(batch));
  const BatchOutcome outcome = co_await starting;
  if (alive) _settleStart(root, outcome.declined, outcome.refusal);
}

// On failure the sheet stays open and shows the message in its own messenger; on success it
// closes, so the confirmation goes through the root context.
base::Task<> ReleaseFilesSheetState::_copyLink() {
  const auto file = _picker.file();
  if (_busy || !file || !hasPost(*file)) co_return;
  auto alive = _alive.guard();
  setState([&] { _busy = true; });
  ui::Context& root = ui::Navigator::rootOf(context()).context();
  auto copying = copyFileLink(*file);
  const std::exception_ptr failure = co_await copying;
  if (!alive) co_return;
  setState([&] { _busy = false; });
  if (failure) {
    showCopyFailure(context(), SheetMessenger::messengerOf(_messengerKey), failure);
    co_return;
  }
  _closeSheet();
  tellLinkCopied(root);
}

// ---------------------------------------------------------------- views

ui::Ref ReleaseFilesSheetState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  const auto steps = _picker.steps();
  auto found = std::find(steps.begin(), steps.end(), _picker.step());
  const std::size_t at = found == steps.end() ? 0 : static_cast<std::size_t>(found - steps.begin());
  const bool content = !_loading && !_failed && !_picker.empty();
  const ui::MediaData* media = ui::MediaQuery::maybeOf(cx);
  const double maxHeight = (media ? media->size.height : 720) * 0.88;
  ui::Refs parts = {SheetHeader(cx, tr("In the app"), view().args.title)};
  if (content) parts.push_back(_stepBar(cx, steps.size(), at));
  parts.push_back(ui::Flexible(ui::ScrollView({.padding = ui::Insets::symmetric(20, 8)}, _body(cx, steps, at))));
  if (content) parts.push_back(_footer(cx, steps, at));
  return ui::make<SheetMessenger>(
      _messengerKey,
      ui::ConstrainedBox(
          ui::Constraints{0, ui::kInfinity, 0, maxHeight},
          ui::Box({.decoration = {.color = c.sheet}},
                  ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                             std::move(parts)))));
}

// Colours the segments up to and including the current step: with 3 steps and at = 1, two are
// highlighted and one is plain.
ui::Ref ReleaseFilesSheetState::_stepBar(ui::Context& cx, std::size_t count, std::size_t at) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs segments;
  for (std::size_t i = 0; i < count; ++i) {
    if (i) segments.push_back(ui::Gap(6));
    segments.push_back(
        ui::Expanded(ui::Box({.height = 4, .decoration = {.color = i <= at ? c.ring : c.line, .radius = 2}})));
  }
  return ui::Padding({.horizontal = 20, .vertical = 6}, ui::Row({}, std::move(segments)));
}

ui::Ref ReleaseFilesSheetState::_body(ui::Context& cx, const std::vector<ReleaseStep>& steps, std::size_t at) {
  const AppColors& c = AppColors::of(cx);
  // Loading and failure are tested before emptiness, because the picker is also empty until the
  // first load has succeeded.
  if (_loading) return ui::Padding({.vertical = 40}, ui::Center(SmallSpinner(c.ring, 24)));
  if (_failed) return SheetMessage(cx, tr("Couldn't load the download choices."), [this] { base::spawn(_load()); });
  if (_picker.empty())
    return SheetMessage(cx, tr("Nothing for this title can be downloaded in the app yet. Choose On Telegram instead."));
  const ReleaseStep step = _picker.step();
  ui::Refs rows = {ui::Row({}, {ui::Expanded(ui::Text(stepHeading(step, !_nodes.empty()),
                                                      {.style = {.size = 16, .weight = 600, .color = c.onSheet}})),
                                ui::Text(trf("Step {0} of {1}", {static_cast<std::int64_t>(at + 1),
                                                                 static_cast<std::int64_t>(steps.size())}),
                                         {.style = {.size = 12, .color = c.mutedText}})}),
                   ui::Gap(12)};
  for (auto& r : _stepRows(cx)) {
    rows.push_back(std::move(r));
    rows.push_back(ui::Gap(8));
  }
  return ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(rows));
}

}  // namespace bl

namespace bl {

// Finds which seasons the listed episodes belong to and asks for the titles of those not yet
// asked, one season after another.
base::Task<> ReleaseFilesSheetState::_loadEpisodeTitles() {
  auto alive = _alive.guard();
  const auto season = _picker.seasonLabel();
  std::set<std::int64_t> seasons;
  for (const auto& f : _picker.episodes()) {
    const auto at = parseEpisodeLabel(episodeLabelOf(f.fileName, {.seasonLabel = season}));
    if (at && !_metaSeasons.contains(at->season)) seasons.insert(at->season);
  }
  for (std::int64_t s : seasons) {
    // Marked before the wait, so a folder opened meanwhile doesn't ask for the same season again.
    _metaSeasons.insert(s);
    const ReleaseFilesArgs& a = view().args;
    auto resolving = EpisodeMetaResolver::resolve(a.contentId, static_cast<int>(s), a.title);
    EpisodeMetaMap answer = co_await resolving;
    if (!alive) co_return;
    if (answer.empty()) {
      _metaSeasons.erase(s);  // asked again with the next folder
      continue;
    }
    setState([&] { _episodeMeta.merge(answer); });
  }
}

// Falls back step by step: the file name if no label can be read from it, the label alone if the
// guide has no meaningful title, otherwise label and title joined by a dot.
std::string ReleaseFilesSheetState::_episodeRowLabel(const DownloadFile& f) const {
  const auto label = episodeLabelOf(f.fileName, {.seasonLabel = _picker.seasonLabel()});
  if (!label) return f.fileName;
  const auto at = parseEpisodeLabel(*label);
  const auto meta = at ? _episodeMeta.find(episodeMetaKey(at->season, at->episode)) : _episodeMeta.end();
  if (meta == _episodeMeta.end()) return *label;
  const auto title = meaningfulEpisodeTitle(meta->second.title);
  return title ? *label + " · " + *title : *label;
}

}  // namespace bl
