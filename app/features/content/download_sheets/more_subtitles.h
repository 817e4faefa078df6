#pragma once
// A film's further subtitles, from OpenSubtitles and from the service's own releases, grouped
// by language in groups that open and close; each row saves its subtitle as a subtitle row does.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "features/download/subtitle_download_api.h"
#include "ui/view.h"

namespace bl {

struct MoreSubtitleGroup {
  std::string language;
  std::string name;  // "Unknown language" for "und"
  std::vector<CatalogSubtitle> rows;
};

// English first and unknown last, the rest by name; rows keep their order within a group.
std::vector<MoreSubtitleGroup> groupMoreSubtitles(const std::vector<CatalogSubtitle>& rows);
// "From our release" or "OpenSubtitles", then the flags: "OpenSubtitles · forced, SDH".
std::string moreSubtitleTitle(const CatalogSubtitle& row);
// The release's name without its ".mkv", ".mp4" or ".avi", else the resolution, else none.
std::optional<std::string> moreSubtitleDetail(const CatalogSubtitle& row);

class MoreSubtitlesSection : public ui::StatefulView {
 public:
  MoreSubtitlesSection(std::int64_t contentId, std::vector<CatalogSubtitle> rows)
      : contentId(contentId), rows(std::move(rows)) {}
  const std::int64_t contentId;
  const std::vector<CatalogSubtitle> rows;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class MoreSubtitlesSectionState : public ui::State<MoreSubtitlesSection> {
 public:
  ui::Ref build(ui::Context& cx) override;

 private:
  ui::Ref _languageHeader(ui::Context& cx, const MoreSubtitleGroup& group);
  std::set<std::string> _expanded;  // language codes
};

}  // namespace bl
