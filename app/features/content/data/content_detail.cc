#include "features/content/data/content_detail.h"

#include <glib.h>

#include <charconv>
#include <cmath>

#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/service_host.h"
#include "core/utils/pattern.h"
#include "features/content/data/strict_json.h"

namespace bl {

namespace {

// No page shows more of a plot than this: a longer one is cut (at a character)
// as it is read, so the copies the page's views hold stay small.
constexpr std::size_t kMaxPlotBytes = 64 << 10;

std::string cutPlot(std::string text) {
  if (text.size() <= kMaxPlotBytes) return text;
  std::size_t end = kMaxPlotBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text;
}

using base::Json;

std::string ratingTextAt(const Json& j) {
  const std::optional<double> r = realAt(j, "mean_rating");
  if (!r) return "";
  if (*r == std::round(*r) && std::fabs(*r) < 1e15) return std::to_string(static_cast<std::int64_t>(*r));
  char buf[32];
  auto end = std::to_chars(buf, buf + sizeof buf, *r).ptr;
  return std::string(buf, end);
}

int yearAt(const Json& j) {
  const std::string date = textAt(j, "release_date").value_or("");
  const auto year = parseIntText(date.substr(0, date.find('-')));
  return year ? static_cast<int>(*year) : 0;
}

std::optional<double> score(const Json& j, std::string_view key) {
  auto v = realAt(j, key);
  return v && *v != 0 ? v : std::nullopt;
}

std::optional<std::int64_t> scoreInt(const Json& j, std::string_view key) {
  auto v = numericAt(j, key);
  return v && *v != 0 ? v : std::nullopt;
}

int positiveIntAt(const Json& j, std::string_view key) {
  const auto v = numericAt(j, key).value_or(0);
  return v < 1 ? 0 : static_cast<int>(v);
}

CreditedPerson personOf(const Json& j) {
  CreditedPerson p{.personId = numericAt(j, "person_id"), .name = textAt(j, "name").value_or("")};
  p.role = textAt(j, "role").value_or("");
  if (!p.role.empty()) {
    const gunichar first = g_utf8_get_char_validated(p.role.c_str(), -1);
    if (first != gunichar(-1) && first != gunichar(-2)) {
      char buf[6];
      const int n = g_unichar_to_utf8(g_unichar_toupper(first), buf);
      p.role = std::string(buf, n) + std::string(g_utf8_next_char(p.role.c_str()));
    }
  }
  p.photo = textAt(j, "photo");
  return p;
}

void readCredits(const Json& j, ContentDetail& d) {
  const std::vector<const Json*> cast = objectsAt(j, "cast");
  std::vector<std::pair<std::string, CreditedPerson>> people;
  for (const Json* entry : cast) people.emplace_back(lowerText(textAt(*entry, "role").value_or("")), personOf(*entry));
  for (const auto& [role, p] : people) {
    if (contains(role, "director")) d.directors.push_back(p);
  }
  for (const auto& [role, p] : people) {
    if (contains(role, "actor") || contains(role, "cast")) d.actors.push_back(p);
  }
}

std::string imageFallback(const char* folder, std::optional<std::int64_t> key) {
  return cdnOrigin() + "/" + folder + "/" + std::to_string(key.value_or(0)) + ".jpeg";
}

}  // namespace

std::string Studio::initial() const {
  if (title.empty()) return "?";
  return std::string(title.c_str(), g_utf8_next_char(title.c_str()) - title.c_str());
}

ContentDetail parseContentDetail(const Json& j) {
  if (!j.is_object()) throw base::JsonTypeError("the detail answer is not an object");
  ContentDetail d;
  d.contentId = numericAt(j, "content_id").value_or(0);
  d.title = textAt(j, "title").value_or("");
  const auto contentType = textAt(j, "content_type");
  d.isAnime = flagAt(j, "is_anime").value_or(false);
  if (d.isAnime) {
    d.typeLabel = "Anime";
  } else if (contentType == "SERIES") {
    d.typeLabel = "TV Show";
  }
  d.contentType = contentType.value_or("MOVIE");
  d.year = yearAt(j);
  d.ratingText = ratingTextAt(j);
  d.runtimeMinutes = static_cast<int>(numericAt(j, "runtime_minutes").value_or(0));
  d.genres = namesAt(j, "genres");
  d.plotSummary = cutPlot(textAt(j, "plot_summary").value_or(""));
  d.backdrop = textAt(j, "backdrop");
  d.poster = textAt(j, "poster");
  d.trailerUrl = textAt(j, "trailer_url");
  d.parentalRating = textAt(j, "parental_rating");
  d.audience = namesAt(j, "audience");
  d.origins = namesAt(j, "origins");
  d.tags = namesAt(j, "tags");
  readCredits(j, d);
  for (const Json* s : objectsAt(j, "studios"))
    d.studios.push_back(
        {.id = numericAt(*s, "id"), .title = textAt(*s, "title").value_or(""), .photo = textAt(*s, "photo")});
  d.imdbRating = score(j, "imdb_rating");
  d.imdbVotes = numericAt(j, "imdb_votes");
  d.tmdbRating = score(j, "tmdb_rating");
  d.tmdbVotes = numericAt(j, "tmdb_votes");
  d.letterboxdRating = score(j, "letterboxd_rating");
  d.letterboxdVotes = numericAt(j, "letterboxd_votes");
  d.rottenTomatoesRating = scoreInt(j, "rotten_tomatoes_rating");
  d.rottenTomatoesVotes = numericAt(j, "rotten_tomatoes_votes");
  d.metacriticRating = scoreInt(j, "metacritic_rating");
  d.metacriticVotes = numericAt(j, "metacritic_votes");
  d.malRating = score(j, "mal_rating");
  d.malVotes = numericAt(j, "mal_votes");
  d.mdlRating = score(j, "mdl_rating");
  d.mdlVotes = numericAt(j, "mdl_votes");
  d.seasonNumber = positiveIntAt(j, "season_number");
  d.episodeCount = positiveIntAt(j, "episode_count");
  return d;
}

std::optional<std::string> ContentDetail::youTubeId() const {
  if (!trailerUrl || trailerUrl->empty()) return std::nullopt;
  static const Pattern id(R"((?:youtube\.com/watch\?(?:.*?&)?v=|youtube\.com/embed/|youtu\.be/)([A-Za-z0-9_-]{11}))");
  auto m = id.find(*trailerUrl);
  if (!m) return std::nullopt;
  return std::string(*m->group(1));
}

std::string ContentDetail::backdropUrl() const { return backdrop ? *backdrop : imageFallback("backdrop", contentId); }

SimilarItem parseSimilarItem(const Json& j) {
  SimilarItem s{.contentType = textAt(j, "content_type"), .title = textAt(j, "title").value_or("")};
  s.ratingText = ratingTextAt(j);
  s.year = yearAt(j);
  s.poster = textAt(j, "poster");
  s.contentId = numericAt(j, "content_id");
  return s;
}

std::string SimilarItem::posterUrl() const { return poster ? *poster : imageFallback("poster", contentId); }

std::optional<std::string> SeasonButton::token() const {
  static const Pattern start(R"([?&]start=([^&#]+))");
  auto m = start.find(url);
  if (!m) return std::nullopt;
  const std::string raw(*m->group(1));
  // A bad escape or bytes that are not UTF-8 answer none rather than failing the reader.
  char* decoded = g_uri_unescape_string(raw.c_str(), nullptr);
  if (!decoded) return std::nullopt;
  std::optional<std::string> out;
  if (g_utf8_validate(decoded, -1, nullptr)) out = decoded;
  g_free(decoded);
  return out;
}

std::vector<SeasonButton> parseSeasonButtons(const std::optional<Json>& answer) {
  const Json* list = answer ? &*answer : nullptr;
  if (list && list->is_object()) {
    const Json* buttons = presentMember(*list, "buttons");
    list = buttons ? buttons : presentMember(*list, "items");
  }
  if (!list || list->is_null()) return {};
  if (!list->is_array()) throw base::JsonTypeError("the season buttons are not a list");
  std::vector<const Json*> candidates;
  for (const Json& e : *list) {
    if (e.is_object()) candidates.push_back(&e);
    if (!e.is_array()) continue;
    for (const Json& inner : e) {
      if (inner.is_object()) candidates.push_back(&inner);
    }
  }
  std::vector<SeasonButton> out;
  for (const Json* c : candidates) {
    auto caption = textAt(*c, "text");
    if (!caption) caption = textAt(*c, "label");
    if (!caption) caption = textAt(*c, "name");
    std::string text = trimText(caption.value_or(""));
    if (text.empty()) continue;
    out.push_back({.text = std::move(text), .url = toRudevoziVor(textAt(*c, "url").value_or(""))});
  }
  return out;
}

std::set<std::int64_t> parseListIds(const std::optional<Json>& answer) {
  std::set<std::int64_t> ids;
  if (!answer || !answer->is_object()) return ids;
  const Json* list = presentMember(*answer, "listIds");
  if (!list || !list->is_array()) return ids;
  for (const Json& e : *list) {
    if (e.is_number()) {
      if (auto v = apiInt(e)) ids.insert(*v);
    } else if (e.is_string()) {
      if (auto v = parseIntText(e.get_ref<const std::string&>())) ids.insert(*v);
    }
  }
  return ids;
}

std::string toRudevoziVor(const std::string& link) {
  static const Pattern shortHost(R"(^https?://(?:www\.)?t\.me/)");
  static const Pattern linkHost(R"(^https?://(?:www\.)?telegram\.me/)");
  return linkHost.replaceFirst(shortHost.replaceFirst(link, "https://telegram.dog/"), "https://telegram.dog/");
}

base::Task<ContentDetail> fetchDetail(std::int64_t id) {
  const std::string path = "/api/content/" + std::to_string(id);
  auto call = api().getJson(path);
  const Decoded answer = co_await call;
  if (!answer) throw base::JsonTypeError("the detail answer is empty");
  try {
    co_return parseContentDetail(*answer);
  } catch (...) {
    // An answer the reader refuses is not kept: Retry asks the service again.
    api().forgetAnswer(path);
    throw;
  }
}

base::Task<std::vector<SimilarItem>> fetchSimilar(std::int64_t id) {
  GetOptions options{.query = QueryMap{{"limit", "12"}}};
  auto call = api().getJson("/api/content/" + std::to_string(id) + "/similar", std::move(options));
  const Decoded answer = co_await call;
  if (!answer || !answer->is_object()) throw base::JsonTypeError("the similar answer is not an object");
  std::vector<SimilarItem> out;
  for (const Json* item : objectsAt(*answer, "similar")) out.push_back(parseSimilarItem(*item));
  co_return out;
}

base::Task<std::set<std::int64_t>> fetchListsContaining(std::int64_t id) {
  auto call = api().getJson("/api/lists/content/" + std::to_string(id));
  const Decoded answer = co_await call;
  co_return parseListIds(answer);
}

base::Task<std::vector<SeasonButton>> fetchSeasonButtons(std::int64_t id) {
  auto call = api().getJson("/api/content/" + std::to_string(id) + "/buttons");
  const Decoded answer = co_await call;
  co_return parseSeasonButtons(answer);
}

}  // namespace bl
