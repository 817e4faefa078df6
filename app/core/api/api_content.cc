/*
 * Turns catalogue JSON into title records and derives the texts and filters shown for them. A
 * single title is read strictly where a key has the wrong type, while the list reader catches that
 * error row by row, so one bad title costs only itself. The derived values are worked out from the
 * stored fields on each call and change nothing.
 */
#include "core/api/api_content.h"

#include <cmath>
#include <cstdio>
#include <string_view>

#include "base/log/log.h"
#include "core/api/api_json.h"
#include "core/utils/pattern.h"

namespace bl {

ApiContent ApiContent::fromJson(const base::Json& j) {
  ApiContent c;
  c.contentId = apiIntAt(j, "content_id").value_or(0);
  c.contentType = textAt(j, "content_type").value_or("MOVIE");
  c.title = textAt(j, "title").value_or("");
  c.poster = textAt(j, "poster").value_or("");
  c.backdrop = textAt(j, "backdrop");
  c.releaseDate = textAt(j, "release_date");
  c.meanRating = apiDoubleAt(j, "mean_rating");
  c.isAnime = flagAt(j, "is_anime").value_or(false);
  c.isAsian = flagAt(j, "is_asian").value_or(false);
  c.updateNote = textAt(j, "update_note");
  c.plotSummary = textAt(j, "plot_summary");
  if (const base::Json* genres = presentMember(j, "genres")) {
    if (!genres->is_array()) throw base::JsonTypeError("\"genres\" should be a list");
    for (const auto& g : *genres) {
      if (g.is_object()) {
        // A genre may be an object, a string or something else. Objects give their title, then
        // their name, then an empty text; other values are kept as their JSON text, so 7 becomes
        // "7".
        auto t = textAt(g, "title");
        if (!t) t = textAt(g, "name");
        c.genres.push_back(t.value_or(""));
      } else if (g.is_string()) {
        c.genres.push_back(g.get<std::string>());
      } else {
        c.genres.push_back(base::dumpJson(g));
      }
    }
  }
  c.totalVotes = apiIntAt(j, "total_number_of_votes");
  c.runtimeMinutes = apiIntAt(j, "runtime_minutes");
  c.franchiseSlug = textAt(j, "franchise_slug");
  c.entryCount = apiIntAt(j, "entry_count");
  c.asianType = textAt(j, "asian_type");
  c.parentalRating = textAt(j, "parental_rating");
  c.pinLabel = trimmedTextAt(j, "pin_label");
  return c;
}

// The anime flag wins over the Asian one when both are set. A type not listed here is returned as
// it came.
std::string ApiContent::typeLabel() const {
  // Compared as views: a page's facets ask every title for its label.
  const std::string_view type = contentType;
  if (type == std::string_view("SERIES")) return isAnime ? "Anime" : isAsian ? "Asian" : "TV Show";
  if (type == std::string_view("MOVIE")) return isAnime ? "Anime" : isAsian ? "Asian" : "Movie";
  if (type == std::string_view("ANIME")) return "Anime";
  if (type == std::string_view("ASIAN")) return "Asian";
  return contentType;
}

int ApiContent::year() const {
  if (!releaseDate) return 0;
  std::string_view d = *releaseDate;
  // "2019-05-01" is cut at the first hyphen and gives 2019. Without a hyphen the whole text is
  // parsed, and text that is no number gives 0.
  auto v = parseIntText(d.substr(0, d.find('-')));
  return v ? static_cast<int>(*v) : 0;
}

std::string ApiContent::rating() const {
  if (!meanRating) return "";
  double r = *meanRating;
  // Whole numbers lose their decimals, so 8.0 gives "8". The 1e15 bound keeps the cast within the
  // integer's range.
  if (std::isfinite(r) && r == std::trunc(r) && std::fabs(r) < 1e15) {
    return std::to_string(static_cast<std::int64_t>(r));
  }
  // Shortest decimal form that reads back as the same number.
  char buf[64];
  for (int precision = 1; precision <= 17; ++precision) {
    // For 7.3, one digit gives "7", which reads back differently; two give "7.3" and the loop
    // stops. 17 digits are enough for any finite double.
    std::snprintf(buf, sizeof buf, "%.*g", precision, r);
    if (std::strtod(buf, nullptr) == r) break;
  }
  return buf;
}

bool ApiContent::matchesSlice(std::string_view slice) const {
  if (slice == "anime") return isAnime;
  if (slice == "asian") return isAsian;
  if (slice == "movie") return contentType == "MOVIE" && !isAnime && !isAsian;
  if (slice == "series") return contentType == "SERIES" && !isAnime && !isAsian;
  // An unknown slice filters nothing out.
  return true;
}

std::vector<ApiContent> _contentList(const base::Json* value) {
  std::vector<ApiContent> out;
  if (!value || value->is_null()) return out;
  if (!value->is_array()) throw base::JsonTypeError("a list of titles was expected");
  for (const auto& item : *value) {
    if (!item.is_object()) continue;
    try {
      out.push_back(ApiContent::fromJson(item));
    } catch (const std::exception& e) {
      base::debugLog("api", std::string("skipped a malformed row: ") + e.what());
    }
  }
  return out;
}

}  // namespace bl
