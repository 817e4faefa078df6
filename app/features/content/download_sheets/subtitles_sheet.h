#pragma once
// A title's subtitles sheet: the library's tracks of the film, or of each
// episode of a series, each saved beside the downloads with one tap.

#include <cstdint>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "features/download/subtitle_download_api.h"
#include "ui/view.h"

namespace bl {

struct SubtitlesSheetArgs {
  std::int64_t contentId = 0;
  std::string title;
  bool isSeries = false;
  std::optional<std::string> backdropUrl;
};

// Completes when the sheet closes.
base::Task<> showSubtitlesSheet(ui::Context& cx, SubtitlesSheetArgs args);

// Shown per episode when the listing has episodes, or for a series without film tracks.
bool episodicListing(const SubtitleListing& listing, bool isSeries);

class SubtitlesSheet : public ui::StatefulView {
 public:
  explicit SubtitlesSheet(SubtitlesSheetArgs args) : StatefulView(ui::Key("subtitles-sheet")), args(std::move(args)) {}
  const SubtitlesSheetArgs args;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class SubtitlesSheetState : public ui::State<SubtitlesSheet> {
 public:
  void initState() override;
  ui::Ref build(ui::Context& cx) override;
  bool loading() const { return _loading; }

 private:
  base::Task<> _load();
  std::optional<SubtitleListing> _listing;
  std::vector<CatalogSubtitle> _more;  // a film's further subtitles, once read
  bool _loading = true, _failed = false;
  base::AliveFlag _alive;
};

}  // namespace bl
