// The release picker's rows of each step and its footer.
#include <algorithm>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/utils/pattern.h"
#include "features/content/download_sheets/release_files_sheet.h"
#include "features/content/download_sheets/sheet_icons.h"
#include "features/content/download_sheets/sheet_kit.h"
#include "features/download/data/episode_label.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/text.h"

namespace bl {

namespace {

// Smallest and largest size as text: 300, 500 and 400 bytes give the texts for 300 and 500 with a
// dash between. Equal sizes give a single text, and an empty list gives an empty string, since the
// iterators below couldn't be dereferenced.
std::string sizeRange(const std::vector<DownloadFile>& files) {
  if (files.empty()) return {};
  auto [lo, hi] = std::minmax_element(files.begin(), files.end(),
                                      [](const auto& a, const auto& b) { return a.sizeBytes < b.sizeBytes; });
  if (lo->sizeBytes == hi->sizeBytes) return pickerSizeText(lo->sizeBytes);
  return pickerSizeText(lo->sizeBytes) + " – " + pickerSizeText(hi->sizeBytes);
}

// The sum is 64-bit because the sizes of a whole season easily exceed what 32 bits hold. An empty
// list gives 0.
std::int64_t totalBytes(const std::vector<DownloadFile>& files) {
  std::int64_t sum = 0;
  for (const auto& f : files) sum += f.sizeBytes;
  return sum;
}

// Prefers the file's own labels, then its resolution, and last a number counted from 1, so
// position 0 without either reads "Copy 1".
std::string fileRowLabel(const DownloadFile& f, std::size_t position) {
  if (!f.labels.empty()) return joinText(f.labels, " · ");
  if (!f.resolutionLabel.empty()) return f.resolutionLabel;
  return trf("Copy {0}", {static_cast<std::int64_t>(position + 1)});
}

}  // namespace

// Builds the rows for the current step only. The tap handlers capture their option by value,
// because they run after this call has ended and its loop variables are gone.
ui::Refs ReleaseFilesSheetState::_stepRows(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs rows;
  switch (_picker.step()) {
    case ReleaseStep::season:
      for (const auto& g : _picker.groups()) {
        // Groups are compared by label, which also forms the row's key, so labels have to differ
        // within a title.
        const bool chosen = _picker.group() && _picker.group()->label == g.label;
        rows.push_back(ChoiceRow(cx, {.label = g.label,
                                      .chosen = chosen,
                                      .onTap =
                                          [this, g] {
                                            // _busy is set while _next() waits for this season's
                                            // copies. Ignoring the tap keeps the pending move tied
                                            // to the season it was asked for.
                                            if (_busy) return;
                                            setState([&] { _pickGroup(g); });
                                          },
                                      .key = "season-" + g.label}));
      }
      break;
    case ReleaseStep::copy:
      // The options aren't complete until _loadCopies() has stored every answer, so a spinner
      // stands in for them.
      if (_picker.copiesLoading()) {
        rows.push_back(ui::Padding({.vertical = 24}, ui::Center(SmallSpinner(c.ring, 22))));
        break;
      }
      for (const auto& copy : _picker.copyOptions()) {
        rows.push_back(ChoiceRow(cx, {.label = copy.label,
                                      .second = copy.node ? copy.node->subtitle() : std::nullopt,
                                      .chosen = _picker.copy() == copy,
                                      .onTap = [this, copy] { setState([&] { _picker.chooseCopy(copy); }); },
                                      .key = "copy-" + copy.label}));
      }
      break;
    case ReleaseStep::quality:
      for (const auto& q : _picker.qualities()) {
        const auto files = _picker.atQuality(q);
        // An empty quality is a real group of files and gets the name "Other", while the picker
        // still receives the empty string. A group of two files with different sizes shows "2
        // copies" and their size range.
        rows.push_back(
            ChoiceRow(cx, {.label = q.empty() ? tr("Other") : q,
                           .second = std::to_string(files.size()) + (files.size() == 1 ? " copy" : " copies"),
                           .trailing = sizeRange(files),
                           .chosen = _picker.quality() == q,
                           .onTap = [this, q] { setState([&] { _picker.chooseQuality(q); }); },
                           .key = "quality-" + q}));
      }
      break;
    case ReleaseStep::audio:
      // Lists only the audio choices found at the chosen quality, so this step depends on the one
      // for quality.
      for (const auto& a : _picker.audiosAt(_picker.quality())) {
        rows.push_back(ChoiceRow(cx, {.label = a,
                                      .chosen = _picker.audio() == a,
                                      .onTap = [this, a] { setState([&] { _picker.chooseAudio(a); }); },
                                      .key = "audio-" + a}));
      }
      break;
    case ReleaseStep::file: {
      const auto copies = _picker.copies();
      for (std::size_t i = 0; i < copies.size(); ++i) {
        // copies is a local list, so each row keeps its own file for the tap handler.
        const DownloadFile f = copies[i];
        const bool chosen = _picker.file() && releaseFileKey(*_picker.file()) == releaseFileKey(f);
        rows.push_back(ChoiceRow(cx, {.label = fileRowLabel(f, i),
                                      .second = i == 0 ? trf("Best match · {0}", {f.fileName}) : f.fileName,
                                      .trailing = pickerSizeText(f.sizeBytes),
                                      .chosen = chosen,
                                      .onTap = [this, f] { setState([&] { _picker.chooseFile(f); }); },
                                      .key = "file-" + releaseFileKey(f)}));
      }
      break;
    }
    case ReleaseStep::episodes:
      rows = _episodeRows(cx);
      break;
  }
  return rows;
}

// Shows one state of the open folder, tested in order: loading, failed, sub-folders, then
// episodes. The first two come first because _openNode() clears both lists before its request, and
// an empty folder would otherwise be announced too early.
ui::Refs ReleaseFilesSheetState::_episodeRows(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  if (_nodeLoading) return {ui::Padding({.vertical = 24}, ui::Center(SmallSpinner(c.ring, 22)))};
  if (_nodeFailed) {
    std::function<void()> retry;
    // The failed folder is already the last entry of the path, so it is reopened without being
    // pushed again. With an empty path there is nothing to reopen and the message gets an empty
    // retry.
    if (!_path.empty()) retry = [this] { base::spawn(_openNode(_path.back(), false)); };
    return {SheetMessage(cx, tr("Couldn't load the episodes."), retry)};
  }
  ui::Refs rows;
  // A listing holds either folders or files, so when folders are present there are no episodes to
  // add below them.
  if (!_nodes.empty()) {
    for (const auto& n : _nodes) {
      rows.push_back(ChoiceRow(cx, {.label = n.label,
                                    .second = n.subtitle(),
                                    .onTap = [this, n] { base::spawn(_openNode(n, true)); },
                                    .key = "folder-" + n.buttonId}));
    }
    return rows;
  }
  const auto& episodes = _picker.episodes();
  if (episodes.empty()) return {SheetMessage(cx, tr("No episodes in this folder yet."))};
  // Read once per build and captured by the button, so a tap does what its label says: "Select
  // none" appears only when everything is ticked.
  const bool all = _picker.allSelected();
  rows.push_back(ui::Row(
      {}, {ui::Expanded(ui::Text(trf("{0} of {1} selected", {static_cast<std::int64_t>(_picker.pickedCount()),
                                                             static_cast<std::int64_t>(episodes.size())}),
                                 {.style = {.size = 13, .color = c.mutedText}})),
           SheetTextButton(
               cx, all ? tr("Select none") : tr("Select all"),
               [this, all] { setState([&] { all ? _picker.selectNone() : _picker.selectAll(); }); }, "select-all")}));
  for (const auto& f : episodes) {
    std::optional<std::string> second;
    // Being on the device wins over a running download when both marks apply to a file.
    if (_picker.owned(f))
      second = tr("On this device");
    else if (_picker.downloading(f))
      second = tr("Downloading");
    rows.push_back(ChoiceRow(cx, {.label = _episodeRowLabel(f),
                                  .second = second,
                                  .trailing = pickerSizeText(f.sizeBytes),
                                  .checkBox = true,
                                  .chosen = _picker.picked(f),
                                  .onTap = [this, f] { setState([&] { _picker.toggle(f); }); },
                                  .key = "episode-" + releaseFileKey(f)}));
  }
  return rows;
}

// Decides from the step and the flags what the main button says and whether it acts. Without an
// onTap it stays visible but has nothing to run, which is how unready choices and a running start
// are held back.
ui::Ref ReleaseFilesSheetState::_footer(ui::Context& cx, const std::vector<ReleaseStep>& steps, std::size_t at) {
  const AppColors& c = AppColors::of(cx);
  const bool last = at + 1 == steps.size();
  const ReleaseStep step = _picker.step();
  // The busy look is for Next while it waits for copies; on the last step the label changes to
  // "Starting…" instead.
  SheetButtonOptions main{.busy = _busy && !last, .key = "sheet-main"};
  if (!last) {
    main.label = tr("Next");
    bool ready = true;
    // Next needs a chosen copy and a finished load here. On the season step a group is enough,
    // because _next() can wait for its copies.
    if (step == ReleaseStep::copy) ready = _picker.copy() && !_picker.copiesLoading();
    if (step == ReleaseStep::season) ready = _picker.group().has_value();
    if (ready && !_busy) main.onTap = [this] { _next(); };
  } else {
    main.icon = SheetIcons::download;
    if (_picker.series()) {
      const auto chosen = _picker.chosenEpisodes();
      if (_busy)
        main.label = tr("Starting…");
      else if (!_nodes.empty())
        main.label = tr("Pick a folder above");
      else if (chosen.size() == 1)
        main.label = trf("Download 1 episode · {0}", {pickerSizeText(totalBytes(chosen))});
      else
        main.label = trf("Download {0} episodes · {1}",
                         {static_cast<std::int64_t>(chosen.size()), pickerSizeText(totalBytes(chosen))});
      // Starting needs ticked episodes from a folder that has finished loading and lists files.
      // _finish() tests _busy again, as a second tap may arrive before the rebuild.
      if (!_busy && !chosen.empty() && !_nodeLoading && _nodes.empty()) main.onTap = [this] { _finish(); };
    } else {
      const auto& file = _picker.file();
      if (_busy)
        main.label = tr("Starting…");
      else if (!file)
        main.label = tr("Download");
      else
        main.label = trf("Download · {0}", {pickerSizeText(file->sizeBytes)});
      if (!_busy && file) main.onTap = [this] { _finish(); };
    }
  }
  ui::Refs buttons;
  // Back is also shown on a first step if a sub-folder is open, since _back() then climbs a folder
  // and doesn't need an earlier step.
  const bool backShown = at > 0 || (step == ReleaseStep::episodes && _path.size() > 1);
  if (backShown)
    buttons.push_back(
        SheetButton(cx, {.label = tr("Back"), .onTap = [this] { _back(); }, .filled = false, .key = "sheet-back"}));
  if (backShown) buttons.push_back(ui::Gap(10));
  buttons.push_back(ui::Expanded(SheetButton(cx, std::move(main))));
  ui::Refs column = {ui::Row({}, std::move(buttons))};
  // Only a film's chosen file can have its link copied, so the button is missing for a series.
  // While _busy is set it stays in place with an empty action, which keeps the footer from
  // changing height.
  if (last && !_picker.series() && _picker.file()) {
    column.push_back(ui::Gap(4));
    column.push_back(ui::Center(SheetTextButton(
        cx, tr("Copy link for a download manager"),
        _busy ? std::function<void()>() : [this] { base::spawn(_copyLink()); }, "copy-link")));
  }
  return ui::Box({.padding = ui::Insets{20, 12, 20, 16}, .decoration = {.border = {.top = {c.line, 1}}}},
                 ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch, .mainAxisSize = ui::MainAxisSize::min},
                            std::move(column)));
}

}  // namespace bl
