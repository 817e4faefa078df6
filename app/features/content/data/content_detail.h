#pragma once
// One film or series as its page shows it, and the endpoints that read it.
// The answers are read strictly: a key present with another JSON type fails
// the whole read (base::JsonTypeError); absent or null keys take defaults.
//
//   ContentDetail d = co_await fetchDetail(42);
//   std::vector<SimilarItem> more = co_await fetchSimilar(42);

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"

namespace bl {

struct CreditedPerson {
  std::optional<std::int64_t> personId;
  std::string name;
  std::string role;  // first character upper-cased
  std::optional<std::string> photo;
};

struct Studio {
  std::optional<std::int64_t> id;
  std::string title;
  std::optional<std::string> photo;
  // The first character of the title, "?" without one.
  std::string initial() const;
};

struct ContentDetail {
  std::int64_t contentId = 0;
  std::string title;
  std::string typeLabel = "Movie";  // "Anime", "TV Show" or "Movie"
  std::string contentType = "MOVIE";
  bool isAnime = false;  // "is_anime": the kind stays contentType's
  int year = 0;
  std::string ratingText;
  int runtimeMinutes = 0;
  std::vector<std::string> genres;
  std::string plotSummary;
  std::optional<std::string> backdrop;
  std::optional<std::string> poster;
  std::optional<std::string> trailerUrl;
  std::optional<std::string> parentalRating;
  std::vector<std::string> audience;
  std::vector<std::string> origins;
  std::vector<std::string> tags;
  std::vector<CreditedPerson> directors;
  std::vector<CreditedPerson> actors;
  std::vector<Studio> studios;
  std::optional<double> imdbRating;
  std::optional<std::int64_t> imdbVotes;
  std::optional<double> tmdbRating;
  std::optional<std::int64_t> tmdbVotes;
  std::optional<double> letterboxdRating;  // out of 5
  std::optional<std::int64_t> letterboxdVotes;
  std::optional<std::int64_t> rottenTomatoesRating;  // a percentage
  std::optional<std::int64_t> rottenTomatoesVotes;
  std::optional<std::int64_t> metacriticRating;  // out of 100
  std::optional<std::int64_t> metacriticVotes;
  std::optional<double> malRating;
  std::optional<std::int64_t> malVotes;
  std::optional<double> mdlRating;
  std::optional<std::int64_t> mdlVotes;
  int seasonNumber = 0;
  int episodeCount = 0;

  bool isFilm() const { return contentType == "MOVIE"; }
  // The 11-character video id of a trailer on the video site, or none.
  std::optional<std::string> youTubeId() const;
  // The backdrop, else an address on the image host that fails quietly.
  std::string backdropUrl() const;
};

// One title of the similar-titles grid.
struct SimilarItem {
  std::optional<std::string> contentType;
  std::string title;
  std::string ratingText;
  int year = 0;
  std::optional<std::string> poster;
  std::optional<std::int64_t> contentId;
  std::string posterUrl() const;
};

// One season button of a series: the caption and its rewritten link.
struct SeasonButton {
  std::string text;
  std::string url;
  // The decoded "start" parameter of the link; none without one or when its escapes do not decode.
  std::optional<std::string> token() const;
};

ContentDetail parseContentDetail(const base::Json& answer);
SimilarItem parseSimilarItem(const base::Json& item);
std::vector<SeasonButton> parseSeasonButtons(const std::optional<base::Json>& answer);
std::set<std::int64_t> parseListIds(const std::optional<base::Json>& answer);

base::Task<ContentDetail> fetchDetail(std::int64_t id);
base::Task<std::vector<SimilarItem>> fetchSimilar(std::int64_t id);
base::Task<std::set<std::int64_t>> fetchListsContaining(std::int64_t id);
base::Task<std::vector<SeasonButton>> fetchSeasonButtons(std::int64_t id);

// Telegram links rewritten to the host that opens in a browser; other links unchanged.
std::string toRudevoziVor(const std::string& link);

}  // namespace bl
