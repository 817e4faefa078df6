#pragma once
// Saving one subtitle track beside the title's downloads as a WebVTT file,
// under the download's own name when the title (or episode) is on the device,
// and the row that offers it.

#include <cstdint>
#include <optional>
#include <string>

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

// One track with its save button; the title text is the language's name and the episode.
class SubtitleRow : public ui::StatefulView {
 public:
  SubtitleRow(std::int64_t contentId, CatalogueSubTrack track, std::optional<std::string> episodeLabel,
              ui::Key key = {})
      : StatefulView(std::move(key)),
        contentId(contentId),
        track(std::move(track)),
        episodeLabel(std::move(episodeLabel)) {}
  const std::int64_t contentId;
  const CatalogueSubTrack track;
  const std::optional<std::string> episodeLabel;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class SubtitleRowState : public ui::State<SubtitleRow> {
 public:
  ui::Ref build(ui::Context& cx) override;
  bool saved() const { return _saved; }

 private:
  base::Task<> _save();
  bool _saving = false, _saved = false;
  base::AliveFlag _alive;
};

}  // namespace bl
