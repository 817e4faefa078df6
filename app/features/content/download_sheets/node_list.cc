#include "features/content/download_sheets/node_list.h"

#include <algorithm>

#include "core/i18n/tr.h"
#include "core/theme/app_colors.h"
#include "core/widgets/app_icons.h"
#include "core/widgets/app_snack_bar.h"
#include "core/widgets/skeleton.h"
#include "core/widgets/tactile.h"
#include "features/content/data/release_picker.h"
#include "features/content/download_sheets/download_batch.h"
#include "features/content/download_sheets/download_scope.h"
#include "features/content/download_sheets/file_starts.h"
#include "features/content/download_sheets/folder_browse.h"
#include "features/content/download_sheets/sheet_icons.h"
#include "features/content/download_sheets/sheet_kit.h"
#include "features/download/data/episode_label.h"
#include "ui/decoration.h"
#include "ui/layout.h"
#include "ui/navigation/navigator.h"
#include "ui/semantics.h"
#include "ui/text.h"

namespace bl {

namespace {

std::string joined(const std::vector<std::string>& labels, const std::string& by) {
  std::string out;
  for (std::size_t i = 0; i < labels.size(); ++i) out += (i ? by : "") + labels[i];
  return out;
}

bool bothIds(const DownloadFile& f) { return f.channelId && f.messageId; }

bool onDevice(const DownloadFile& f, const std::optional<std::string>& season, const std::set<std::string>& owned) {
  const auto label = episodeLabelOf(f.fileName, {.seasonLabel = season});
  return label && owned.contains(*label);
}

ui::Ref pill(ui::Context& cx, const std::string& label, std::function<void()> onTap, const std::string& key) {
  const AppColors& c = AppColors::of(cx);
  ui::Ref face = ui::Box({.height = 36,
                          .padding = ui::Insets::symmetric(14, 0),
                          .decoration = {.color = c.card, .radius = 18, .border = ui::Border::all(c.line, 1)},
                          .alignment = ui::Alignment::center},
                         ui::Text(label, {.style = {.size = 13, .weight = 600, .color = c.onSheet}}));
  if (!onTap) return ui::Keyed(ui::Key(key), ui::Opacity(0.4, face));
  return Tactile({.onTap = std::move(onTap)}, face, ui::Key(key));
}

ui::Ref browseSkeleton() {
  ui::Refs blocks;
  for (int i = 0; i < 3; ++i) {
    if (i) blocks.push_back(ui::Gap(8));
    blocks.push_back(ui::make<Skeleton>(std::nullopt, 64, 16));
  }
  return ui::make<SkeletonShimmer>(ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(blocks)));
}

struct FolderRowArgs {
  DownloadNode node;
  std::function<void()> open;
  std::function<void()> downloadAll;  // none for a menu or an empty folder
  bool enabled = true;
  bool starting = false;
};

ui::Ref folderRow(ui::Context& cx, FolderRowArgs a) {
  const AppColors& c = AppColors::of(cx);
  ui::Refs text = {ui::Text(a.node.label, {.style = {.size = 14, .weight = 600, .color = c.onSheet},
                                           .maxLines = 1,
                                           .overflow = ui::TextOverflow::ellipsis})};
  if (auto sub = a.node.subtitle()) {
    text.push_back(ui::Gap(3));
    text.push_back(ui::Text(*sub, {.style = {.size = 12, .color = c.mutedText}}));
  }
  ui::Refs row = {AppIcon(SheetIcons::folder, {.size = 20, .color = c.ring}), ui::Gap(12),
                  ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(text)))};
  if (a.downloadAll) {
    std::function<void()> tap;
    if (a.enabled || a.starting) tap = a.downloadAll;
    row.push_back(ui::Gap(10));
    row.push_back(RoundAction({.icon = SheetIcons::download,
                               .background = c.ring,
                               .foreground = c.onPrimary,
                               .busy = a.starting,
                               .onTap = a.starting ? nullptr : tap,
                               .key = "folder-all-" + a.node.buttonId,
                               .label = trf("Download all in {0}", {a.node.label})}));
  }
  row.push_back(ui::Gap(8));
  row.push_back(AppIcon(AppIcons::chevronRight, {.size = 16, .color = c.mutedText}));
  return Tactile({.onTap = a.open},
                 ui::Box({.padding = ui::Insets::symmetric(14, 12),
                          .decoration = {.color = c.card, .radius = 14, .border = ui::Border::all(c.line, 1)}},
                         ui::Row(std::move(row))),
                 ui::Key("folder-" + a.node.buttonId));
}

}  // namespace

BatchLabel batchLabel(bool selectionMode, std::size_t n, bool wholeFolder, std::int64_t bytes) {
  const std::string size = bytes >= 1 && !wholeFolder ? " · " + pickerSizeText(bytes) : "";
  const auto count = static_cast<std::int64_t>(n);
  if (selectionMode) {
    if (n == 0) return {tr("Pick episodes"), false};
    return {trf("Download {0}{1}", {count, size}), true};
  }
  if (n > 0) return {trf("Download all {0}{1}{2}", {count, std::string(wholeFolder ? "+" : ""), size}), true};
  if (!wholeFolder) return {tr("Everything downloaded"), false};
  return {tr("Download the rest"), true};
}

ui::Ref RoundAction(RoundActionOptions o) {
  ui::Ref face =
      o.busy ? SmallSpinner(o.foreground) : AppIcon(o.icon, {.size = 18, .stroke = 2.2, .color = o.foreground});
  ui::Ref button = ui::Box(
      {.width = 40, .height = 40, .decoration = {.color = o.background, .shape = ui::Shape::circle}}, ui::Center(face));
  if (!o.onTap)
    return ui::Keyed(ui::Key(o.key),
                     ui::Semantics({.label = o.label, .role = ui::SemanticsRole::button, .flags = {.enabled = false}},
                                   ui::Opacity(o.busy ? 1.0 : 0.4, button)));
  return Tactile({.onTap = std::move(o.onTap), .semanticLabel = o.label}, button, ui::Key(o.key));
}

// ---------------------------------------------------------------- the folder view

std::unique_ptr<ui::StateBase> NodeList::createState() const { return std::make_unique<NodeListState>(); }

void NodeListState::didUpdateView(const NodeList& old) {
  if (joined(old.args.pathLabels, "/") == joined(view().args.pathLabels, "/")) return;
  _selected.clear();
  _selectionMode = false;
}

std::optional<std::string> NodeListState::_seasonLabel() const {
  const auto& labels = view().args.pathLabels;
  if (labels.empty()) return std::nullopt;
  return labels.front();
}

std::vector<DownloadFile> NodeListState::_streamable() const {
  std::vector<DownloadFile> out;
  for (const auto& f : view().args.files)
    if (bothIds(f)) out.push_back(f);
  return out;
}

std::vector<DownloadFile> NodeListState::_startable() const {
  std::vector<DownloadFile> out;
  for (auto& f : _streamable())
    if (!onDevice(f, _seasonLabel(), view().args.owned)) out.push_back(std::move(f));
  return out;
}

bool NodeListState::_isSelected(const DownloadFile& f) const {
  return std::any_of(_selected.begin(), _selected.end(),
                     [&](const DownloadFile& s) { return pairKey(s) == pairKey(f); });
}

void NodeListState::_toggle(const DownloadFile& f) {
  setState([&] {
    if (_isSelected(f))
      std::erase_if(_selected, [&](const DownloadFile& s) { return pairKey(s) == pairKey(f); });
    else
      _selected.push_back(f);
  });
}

base::Task<> NodeListState::_startFolder(DownloadNode folder) {
  if (_busy || _startingFolder) co_return;
  auto alive = _alive.guard();
  const std::string season = _seasonLabel().value_or(folder.label);
  setState([&] { _startingFolder = folder.buttonId; });
  std::optional<std::vector<DownloadFile>> missing;
  try {
    auto asking = view().args.missingFiles(folder, season);
    missing = co_await asking;
  } catch (...) {
  }
  if (!alive) co_return;
  if (missing && !missing->empty()) {
    auto batch = _startBatch(std::move(*missing), season);
    co_await batch;
    if (alive) setState([&] { _startingFolder.reset(); });
    co_return;
  }
  setState([&] { _startingFolder.reset(); });
  if (!missing)
    showAppSnackBar(context(), tr("Could not download"),
                    {.detail = trf("Couldn't open {0}. Try again.", {folder.label}), .kind = AppSnackKind::error});
  else
    showAppSnackBar(
        context(), tr("Everything downloaded"),
        {.detail = trf("Every episode in {0} is already on this device.", {folder.label}), .kind = AppSnackKind::info});
}

base::Task<> NodeListState::_startBatch(std::vector<DownloadFile> files, std::optional<std::string> season) {
  auto alive = _alive.guard();
  setState([&] { _busy = true; });
  ui::Context& root = ui::Navigator::rootOf(context()).context();
  const auto scope = DownloadScope::peek(context());
  BatchRequest request{.files = std::move(files), .seasonLabel = std::move(season)};
  if (scope) {
    request.contentId = scope->contentId;
    request.backdropUrl = scope->backdropUrl;
    request.title = scope->title;
  }
  auto starting = startDownloadBatch(
      root, [alive] { return bool(alive); }, std::move(request));
  const BatchOutcome outcome = co_await starting;
  if (!alive) co_return;
  setState([&] {
    _busy = false;
    _selectionMode = false;
    _selected.clear();
  });
  if (outcome.refusal)
    showAppSnackBar(context(), tr("Could not download"), {.detail = *outcome.refusal, .kind = AppSnackKind::error});
}

base::Task<> NodeListState::_startWholeFolder() {
  if (_busy || !view().args.openFolder) co_return;
  auto alive = _alive.guard();
  setState([&] { _busy = true; });
  std::vector<DownloadFile> missing;
  try {
    auto asking = view().args.missingFiles(*view().args.openFolder, _seasonLabel());
    missing = co_await asking;
  } catch (...) {
  }
  if (!alive) co_return;
  setState([&] { _busy = false; });
  if (missing.empty()) missing = _startable();
  auto batch = _startBatch(std::move(missing), _seasonLabel());
  co_await batch;
}

void NodeListState::_main() {
  if (_busy) return;
  if (_selectionMode) {
    base::spawn(_startBatch(_selected, _seasonLabel()));
    return;
  }
  if (!view().args.hasMore || !view().args.openFolder) {
    base::spawn(_startBatch(_startable(), _seasonLabel()));
    return;
  }
  base::spawn(_startWholeFolder());
}

ui::Ref NodeListState::_header(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  const auto& labels = view().args.pathLabels;
  ui::TextSpan path{.style = {.size = 14, .color = c.onSheet}};
  auto& spans = path.children;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i) spans.push_back({.text = " / ", .style = {.color = c.mutedText.withOpacity(0.6)}});
    const bool last = i + 1 == labels.size();
    spans.push_back(
        {.text = labels[i], .style = {.weight = last ? 700 : 500, .color = last ? c.onSheet : c.mutedText}});
  }
  ui::Ref back =
      Tactile({.onTap = view().args.back, .semanticLabel = tr("Back")},
              ui::Box({.width = 36, .height = 36, .decoration = {.color = c.card, .shape = ui::Shape::circle}},
                      ui::Center(AppIcon(AppIcons::chevronLeft, {.size = 16, .color = c.onSheet}))),
              ui::Key("browse-back"));
  return ui::Row(
      {back, ui::Gap(10),
       ui::Expanded(ui::RichText(std::move(path), {.maxLines = 1, .overflow = ui::TextOverflow::ellipsis}))});
}

ui::Ref NodeListState::_batchBar(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  const NodeListArgs& a = view().args;
  const auto startable = _startable();
  const bool wholeFolder = !_selectionMode && a.hasMore && a.openFolder;
  const std::size_t n = _selectionMode ? _selected.size() : startable.size();
  std::int64_t bytes = 0;
  for (const auto& f : _selectionMode ? _selected : startable) bytes += f.sizeBytes;
  const BatchLabel label = batchLabel(_selectionMode, n, wholeFolder, bytes);
  ui::Ref main =
      SheetButton(cx, {.label = label.text,
                       .onTap = label.enabled && !_busy ? std::function<void()>([this] { _main(); }) : nullptr,
                       .busy = _busy,
                       .key = "batch-main"});
  ui::Refs row = {ui::Expanded(main)};
  auto side = [&](const std::string& text, std::function<void()> tap, const std::string& key) {
    row.push_back(ui::Gap(8));
    row.push_back(pill(cx, text, _busy ? nullptr : std::move(tap), key));
  };
  if (_selectionMode) {
    const bool someLeft =
        std::any_of(startable.begin(), startable.end(), [&](const auto& f) { return !_isSelected(f); });
    if (someLeft)
      side(
          tr("All"),
          [this] {
            setState([&] {
              for (const auto& f : _startable())
                if (!_isSelected(f)) _selected.push_back(f);
            });
          },
          "batch-all");
    side(
        tr("Cancel"),
        [this] {
          setState([&] {
            _selectionMode = false;
            _selected.clear();
          });
        },
        "batch-cancel");
  } else {
    side(
        tr("Select"), [this] { setState([&] { _selectionMode = true; }); }, "batch-select");
  }
  (void)c;
  return ui::Row(std::move(row));
}

ui::Refs NodeListState::_rows(ui::Context& cx) {
  const NodeListArgs& a = view().args;
  ui::Refs rows;
  const bool enabled = !_busy && !_startingFolder;
  for (const auto& node : a.folders) {
    std::function<void()> all;
    if (!node.isMenu && node.fileCount.value_or(0) > 0) all = [this, node] { base::spawn(_startFolder(node)); };
    rows.push_back(folderRow(cx, {.node = node,
                                  .open = [open = a.open, node] { open(node); },
                                  .downloadAll = std::move(all),
                                  .enabled = enabled,
                                  .starting = _startingFolder == node.buttonId}));
  }
  const auto season = _seasonLabel();
  for (const auto& f : a.files) {
    BrowsedFileArgs row{.file = f,
                        .seasonLabel = season,
                        .onDevice = onDevice(f, season, a.owned),
                        .selectable = _selectionMode && bothIds(f),
                        .selected = _isSelected(f),
                        .toggle = [this, f] { _toggle(f); }};
    rows.push_back(ui::make<BrowsedFileRow>(std::move(row), ui::Key("browsed-" + pairKey(f))));
  }
  if (a.hasMore) {
    rows.push_back(SheetButton(cx, {.label = tr("Show more"),
                                    .onTap = a.loadingMore ? nullptr : a.more,
                                    .filled = false,
                                    .busy = a.loadingMore,
                                    .key = "browse-more"}));
  }
  return rows;
}

ui::Ref NodeListState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  const NodeListArgs& a = view().args;
  ui::Refs parts = {_header(cx)};
  if (!a.loading && !a.failed && !_streamable().empty()) {
    parts.push_back(ui::Gap(12));
    parts.push_back(_batchBar(cx));
  }
  parts.push_back(ui::Gap(12));
  if (a.loading) {
    parts.push_back(browseSkeleton());
  } else if (a.failed) {
    parts.push_back(SheetMessage(cx, tr("Couldn't open this folder."), a.retry, tr("Try again")));
  } else if (a.folders.empty() && a.files.empty()) {
    parts.push_back(SheetMessage(cx, tr("This folder is empty.")));
  } else {
    auto rows = _rows(cx);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (i) parts.push_back(ui::Gap(8));
      parts.push_back(std::move(rows[i]));
    }
  }
  (void)c;
  return ui::Padding({.horizontal = 20, .top = 8},
                     ui::Column({.crossAxis = ui::CrossAxisAlignment::stretch}, std::move(parts)));
}

// ---------------------------------------------------------------- a browsed file

std::unique_ptr<ui::StateBase> BrowsedFileRow::createState() const { return std::make_unique<BrowsedFileRowState>(); }

ui::Ref BrowsedFileRowState::build(ui::Context& cx) {
  const AppColors& c = AppColors::of(cx);
  const BrowsedFileArgs& a = view().args;
  ui::Refs text = {ui::Text(a.file.fileName, {.style = {.size = 14, .weight = 500, .color = c.onSheet},
                                              .maxLines = 3,
                                              .overflow = ui::TextOverflow::ellipsis})};
  if (a.file.sizeBytes >= 1 || a.onDevice) {
    ui::Refs line;
    if (a.file.sizeBytes >= 1)
      line.push_back(ui::Text(a.file.sizeLabel(), {.style = {.size = 12, .color = c.mutedText}}));
    if (a.onDevice) {
      if (!line.empty()) line.push_back(ui::Gap(10));
      line.push_back(AppIcon(AppIcons::check, {.size = 13, .stroke = 2.4, .color = c.ring}));
      line.push_back(ui::Gap(4));
      line.push_back(ui::Text(tr("Downloaded"), {.style = {.size = 12, .weight = 600, .color = c.ring}}));
    }
    text.push_back(ui::Gap(4));
    text.push_back(ui::Row({.mainAxisSize = ui::MainAxisSize::min}, std::move(line)));
  }
  const std::string key = pairKey(a.file);
  ui::Refs row = {AppIcon(SheetIcons::file, {.size = 20, .color = c.mutedText}), ui::Gap(12),
                  ui::Expanded(ui::Column({.crossAxis = ui::CrossAxisAlignment::start}, std::move(text))), ui::Gap(10)};
  const bool ids = bothIds(a.file);
  if (a.selectable) {
    // The row itself is read as selected or not; its tick says the same again.
    row.push_back(ui::ExcludeSemantics(RoundAction({.icon = AppIcons::check,
                                                    .background = a.selected ? c.ring : c.card,
                                                    .foreground = a.selected ? c.onPrimary : c.mutedText,
                                                    .onTap = a.toggle,
                                                    .key = "tick-" + key})));
  } else {
    row.push_back(RoundAction({.icon = _copied ? AppIcons::check : SheetIcons::copy,
                               .background = c.muted,
                               .foreground = c.onSheet,
                               .busy = _copying,
                               .onTap = ids ? std::function<void()>([this] { base::spawn(_copy()); }) : nullptr,
                               .key = "copy-" + key,
                               .label = tr("Copy link")}));
    row.push_back(ui::Gap(8));
    row.push_back(RoundAction({.icon = SheetIcons::download,
                               .background = c.ring,
                               .foreground = c.onPrimary,
                               .busy = _starting,
                               .onTap = ids ? std::function<void()>([this] { base::spawn(_start()); }) : nullptr,
                               .key = "start-" + key,
                               .label = tr("Download")}));
  }
  ui::Ref box = ui::Box({.padding = ui::Insets::symmetric(14, 12),
                         .decoration = {.color = c.card,
                                        .radius = 14,
                                        .border = ui::Border::all(a.selectable && a.selected ? c.ring : c.line, 1)}},
                        ui::Row(std::move(row)));
  if (!a.selectable) return box;
  return Tactile({.onTap = a.toggle, .selected = a.selected}, box);
}

base::Task<> BrowsedFileRowState::_start() {
  if (_starting || _copying) co_return;
  auto alive = _alive.guard();
  setState([&] { _starting = true; });
  ui::Context& root = ui::Navigator::rootOf(context()).context();
  const auto scope = DownloadScope::peek(context());
  SingleStart start{.file = view().args.file,
                    .contentId = scope ? scope->contentId : 0,
                    .title = scope ? scope->title : std::string(),
                    .posterUrl = scope ? scope->backdropUrl : std::nullopt,
                    .isSeries = true,
                    .seasonLabel = view().args.seasonLabel};
  auto starting = startOneFile(
      root, [alive] { return bool(alive); }, std::move(start));
  const StartOutcome outcome = co_await starting;
  if (!alive) co_return;
  setState([&] { _starting = false; });
  if (outcome.refusal)
    showAppSnackBar(context(), tr("Could not download"), {.detail = *outcome.refusal, .kind = AppSnackKind::error});
}

base::Task<> BrowsedFileRowState::_copy() {
  if (_copying || _starting) co_return;
  auto alive = _alive.guard();
  setState([&] { _copying = true; });
  auto copying = copyFileLink(view().args.file);
  const std::exception_ptr failure = co_await copying;
  if (!alive) co_return;
  if (failure) {
    setState([&] { _copying = false; });
    showCopyFailure(context(), nullptr, failure);
    co_return;
  }
  setState([&] {
    _copying = false;
    _copied = true;
  });
  co_await base::delay(2000);
  if (alive) setState([&] { _copied = false; });
}

}  // namespace bl
