#pragma once
// The folder view of the files sheet: the open path, its sub-folders and files
// with their own download and copy-link buttons, and the batch bar that starts
// the folder's missing episodes, the rest of the folder or a selection.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "core/widgets/app_icon.h"
#include "features/content/data/download_file.h"
#include "ui/key.h"
#include "ui/view.h"

namespace bl {

using MissingFiles =
    std::function<base::Task<std::vector<DownloadFile>>(DownloadNode node, std::optional<std::string> seasonLabel)>;

struct NodeListArgs {
  std::vector<std::string> pathLabels;  // from the season's top folder down to the open one
  std::vector<DownloadNode> folders;
  std::vector<DownloadFile> files;
  std::set<std::string> owned;  // episode labels on the device
  bool loading = false;
  bool failed = false;
  bool hasMore = false;
  bool loadingMore = false;
  std::optional<DownloadNode> openFolder;
  std::function<void()> back;
  std::function<void()> retry;
  std::function<void(DownloadNode)> open;
  std::function<void()> more;
  MissingFiles missingFiles;
};

// The main button's text and whether it acts; n: the selected or startable count.
struct BatchLabel {
  std::string text;
  bool enabled = false;
};
BatchLabel batchLabel(bool selectionMode, std::size_t n, bool wholeFolder, std::int64_t bytes);

class NodeList : public ui::StatefulView {
 public:
  explicit NodeList(NodeListArgs args) : StatefulView(ui::Key("node-list")), args(std::move(args)) {}
  const NodeListArgs args;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class NodeListState : public ui::State<NodeList> {
 public:
  ui::Ref build(ui::Context& cx) override;
  void didUpdateView(const NodeList& old) override;
  bool selectionMode() const { return _selectionMode; }
  std::size_t selectedCount() const { return _selected.size(); }

 private:
  std::optional<std::string> _seasonLabel() const;
  std::vector<DownloadFile> _streamable() const;
  std::vector<DownloadFile> _startable() const;
  bool _isSelected(const DownloadFile& f) const;
  void _toggle(const DownloadFile& f);
  base::Task<> _startFolder(DownloadNode folder);
  base::Task<> _startBatch(std::vector<DownloadFile> files, std::optional<std::string> season);
  base::Task<> _startWholeFolder();
  void _main();
  ui::Ref _header(ui::Context& cx);
  ui::Ref _batchBar(ui::Context& cx);
  ui::Refs _rows(ui::Context& cx);

  std::vector<DownloadFile> _selected;  // in the order they were ticked
  bool _selectionMode = false;
  bool _busy = false;
  std::optional<std::string> _startingFolder;  // the folder whose "download all" runs
  base::AliveFlag _alive;
};

// One file of the open folder: its size, whether it is on the device, and its
// copy-link and download buttons, or a tick in selection mode.
struct BrowsedFileArgs {
  DownloadFile file;
  std::optional<std::string> seasonLabel;
  bool onDevice = false;
  bool selectable = false;
  bool selected = false;
  std::function<void()> toggle;
};

class BrowsedFileRow : public ui::StatefulView {
 public:
  explicit BrowsedFileRow(BrowsedFileArgs args, ui::Key key = {})
      : StatefulView(std::move(key)), args(std::move(args)) {}
  const BrowsedFileArgs args;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class BrowsedFileRowState : public ui::State<BrowsedFileRow> {
 public:
  ui::Ref build(ui::Context& cx) override;

 private:
  base::Task<> _start();
  base::Task<> _copy();
  bool _copying = false, _starting = false, _copied = false;
  base::AliveFlag _alive;
};

// A round 40-wide button; busy shows a spinner; without an action it is dimmed and inert.
struct RoundActionOptions {
  IconData icon;
  ui::Color background;
  ui::Color foreground;
  bool busy = false;
  std::function<void()> onTap;
  std::string key;
  std::string label;  // what a screen reader calls it
};
ui::Ref RoundAction(RoundActionOptions o);

}  // namespace bl
