#pragma once
// How a title is rated on outside sites and how often it was downloaded here:
// the rating sources chosen from the detail record with their vote-weighted
// mean, the strip of rating cards, and the download figures with a sparkline.
//
//   auto sources = buildRatingSources(detail);
//   std::optional<double> mean = meanFromSources(sources);

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "features/content/data/content_detail.h"
#include "ui/geometry.h"
#include "ui/view.h"

namespace bl {

enum class RatingLogo { imdb, tmdb, mal, mdl, letterboxd, rt, metacritic };

struct RatingSource {
  std::string label;
  RatingLogo logo = RatingLogo::imdb;
  std::string value;
  std::string scale;
  std::optional<std::string> secondary;
  ui::Color accent;
  std::optional<std::int64_t> votes;
};

struct DetailRating {
  RatingSource source;
  double score = 0;  // out of 10
};

struct DownloadStat {
  std::string label;
  std::string value;
  ui::Color color;
};

// 8 gives "8.0", 7.84 gives "7.8".
std::string fixedOneDecimal(double v);
// A number in the text with one decimal; other text unchanged.
std::string oneDecimalRating(const std::string& text);
std::vector<DetailRating> buildRatingSources(const ContentDetail& detail);
std::optional<double> meanFromSources(const std::vector<DetailRating>& sources);
std::optional<std::int64_t> votesFromSources(const std::vector<DetailRating>& sources);
std::vector<DownloadStat> downloadStatFigures(std::int64_t month, std::int64_t today, std::int64_t total,
                                              std::int64_t week);
// 999, 1.2k, 10.0k, 123k.
std::string formatDownloadFigure(std::int64_t n);

// The strip of rating cards under "How it's rated"; nothing without sources.
ui::Ref RatingsStrip(std::vector<RatingSource> sources, std::optional<std::string> mean,
                     std::optional<std::int64_t> votes);
// The ratings block of a title's page, 40 below the block before it; nothing without a source.
ui::Ref DetailRatings(const ContentDetail& detail);
// The figures and sparkline under "Downloads on Brisalune"; nothing without figures.
ui::Ref DownloadStatsView(std::vector<DownloadStat> stats, std::vector<std::int64_t> daily);

// The title's download statistics, loaded for its id; hidden until a total above 0 arrives.
class DownloadStatsSection : public ui::StatefulView {
 public:
  explicit DownloadStatsSection(std::int64_t contentId, ui::Key key = {})
      : StatefulView(std::move(key)), contentId(contentId) {}
  const std::int64_t contentId;
  std::unique_ptr<ui::StateBase> createState() const override;
};

}  // namespace bl
