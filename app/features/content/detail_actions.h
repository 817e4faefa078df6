#pragma once
// The title page's action block: Stream and Download, the TV and subtitle
// entries, watch together, and the tiles of the viewer's marks, lists and
// sharing. DetailActions lays the controls out from values; DetailActionRow
// wires them to the title, the marks store and the sheets, and rebuilds on
// every change of the marks and the membership.

#include <functional>
#include <optional>
#include <string>

#include "features/content/data/content_detail.h"
#include "features/content/data/interactions_store.h"
#include "ui/view.h"

namespace bl {

class DetailActions : public ui::StatelessView {
 public:
  struct Fields {
    bool inWatchlist = false, watched = false, inList = false, liked = false, streamBusy = false;
    std::function<void()> onStream;
    std::optional<std::string> streamBadge;
    std::function<void()> onDownload;
    ui::Ref castLine;
    std::function<void()> onSubtitles;
    ui::Ref watchTogether;
    std::function<void()> onWatchlist, onWatched, onList, onLike;
    std::function<void(std::optional<ui::Rect>)> onShare;
  };
  explicit DetailActions(Fields f) : f(std::move(f)) {}
  const Fields f;
  ui::Ref build(ui::Context& cx) const override;
};

// What the page hands the action block.
struct ActionInputs {
  bool streamBusy = false;
  bool inList = false;
  std::function<void()> onStream;
  std::optional<std::string> streamBadge;
  std::function<void()> onEditLists;
};

class DetailActionRow : public ui::StatefulView {
 public:
  DetailActionRow(ContentDetail detail, ActionInputs in) : detail(std::move(detail)), in(std::move(in)) {}
  const ContentDetail detail;
  const ActionInputs in;
  std::unique_ptr<ui::StateBase> createState() const override;
};

// The share text of a title: its name, a line break and its page on the site.
std::string titleShareText(const ContentDetail& detail);

}  // namespace bl
