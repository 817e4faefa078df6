#pragma once
// Saving one subtitle track beside the title's downloads as a WebVTT file,
// under the download's own name when the title (or episode) is on the device,
// and the row that offers it.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "features/download/subtitle_download_api.h"
#include "features/player/data/catalogue_subtitles.h"
#include "ui/view.h"

namespace bl {

struct SubtitleSave {
  std::int64_t contentId = 0;
  std::optional<std::string> episodeLabel;
  std::optional<std::string> language;  // of a catalogue row; none for a library track
  bool isSeries = false;
  std::string title;
  CatalogueSubTrack track;
};

struct SubtitleSaved {
  std::optional<SubtitleFetchFailure> failure;
  std::optional<std::string> path;
};

// "<stem>.<lang>.vtt", else "<Title>[.<episode>].<lang>.vtt", made safe for the file system.
std::string subtitleFileName(const std::optional<std::string>& stem, const SubtitleSave& save);
base::Task<SubtitleSaved> saveCatalogueSubtitle(SubtitleSave save);

struct SubtitleEntry {
  CatalogueSubTrack track;
  std::optional<std::string> episodeLabel;
};
// "SUBTITLES", the block above the rows, then one row per entry ("No subtitles in the library yet" without any).
ui::Ref SubtitleSection(ui::Context& cx, std::int64_t contentId, const std::vector<SubtitleEntry>& entries,
                        ui::Ref above = nullptr, std::shared_ptr<std::set<std::string>> saved = nullptr);

// One track with its save button; the title text is the language's name and the episode.
class SubtitleRow : public ui::StatefulView {
 public:
  // saved: row ids kept saved across rebuilds (a series section's), or none.
  // catalogue: the further subtitle this row saves, which gives its two lines and its language.
  SubtitleRow(std::int64_t contentId, CatalogueSubTrack track, std::optional<std::string> episodeLabel,
              ui::Key key = {}, std::shared_ptr<std::set<std::string>> saved = nullptr,
              std::optional<CatalogSubtitle> catalogue = std::nullopt)
      : StatefulView(std::move(key)),
        contentId(contentId),
        track(std::move(track)),
        episodeLabel(std::move(episodeLabel)),
        saved(std::move(saved)),
        catalogue(std::move(catalogue)) {}
  const std::int64_t contentId;
  const CatalogueSubTrack track;
  const std::optional<std::string> episodeLabel;
  const std::shared_ptr<std::set<std::string>> saved;
  const std::optional<CatalogSubtitle> catalogue;
  // The episode label (or "title") and the track's key.
  std::string rowId() const { return episodeLabel.value_or("title") + "/" + track.key; }
  std::unique_ptr<ui::StateBase> createState() const override;
};

class SubtitleRowState : public ui::State<SubtitleRow> {
 public:
  void initState() override { _saved = view().saved && view().saved->contains(view().rowId()); }
  ui::Ref build(ui::Context& cx) override;
  bool saved() const { return _saved; }

 private:
  base::Task<> _save();
  bool _saving = false, _saved = false;
  base::AliveFlag _alive;
};

}  // namespace bl
