#pragma once
// A series' subtitles, one season at a time: season chips, language chips and
// a row that saves the season's subtitles of one language as a single .zip,
// above the chosen season's tracks.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "features/download/subtitle_download_api.h"
#include "ui/view.h"

namespace bl {

struct LanguageCount {
  int count = 0;
  std::string code;
  std::string name;
};

// "Unknown language" for "und", else the language's display name.
std::string subtitleLanguageName(const std::string& code);
// Tracks counted by base language: English first, unknown last, the rest by name.
std::vector<LanguageCount> subtitleLanguagesOf(const std::vector<SubtitleEpisode>& episodes);
// The season numbers present, ascending.
std::vector<std::int64_t> subtitleSeasons(const SubtitleListing& listing);
// The language of the season archive: the one shown, else English, else the first known one.
std::optional<std::string> zipLanguageOf(const std::optional<std::string>& shown,
                                         const std::vector<LanguageCount>& languages);

class SeriesSubtitleSection : public ui::StatefulView {
 public:
  SeriesSubtitleSection(std::int64_t contentId, SubtitleListing listing)
      : StatefulView(ui::Key("series-subtitles")), contentId(contentId), listing(std::move(listing)) {}
  const std::int64_t contentId;
  const SubtitleListing listing;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class SeriesSubtitleSectionState : public ui::State<SeriesSubtitleSection> {
 public:
  ui::Ref build(ui::Context& cx) override;

 private:
  std::optional<std::int64_t> _season;
  std::optional<std::string> _language;  // none: all languages
  std::shared_ptr<std::set<std::string>> _saved = std::make_shared<std::set<std::string>>();
};

class SeasonZipRow : public ui::StatefulView {
 public:
  SeasonZipRow(std::int64_t contentId, std::int64_t season, std::string language,
               std::vector<SubtitleEpisode> episodes);
  const std::int64_t contentId;
  const std::int64_t season;
  const std::string language;
  const std::vector<SubtitleEpisode> episodes;
  std::unique_ptr<ui::StateBase> createState() const override;
};

class SeasonZipRowState : public ui::State<SeasonZipRow> {
 public:
  ui::Ref build(ui::Context& cx) override;

 private:
  base::Task<> _save();
  bool _saving = false, _saved = false;
  base::AliveFlag _alive;
};

}  // namespace bl
