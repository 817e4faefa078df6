/*
 * Turns an account and its marked titles into the profile that personal rows work from.
 * loadMemberHistory answers from preferences while the stored copy is fresh; otherwise it fetches
 * the watched list, tops a short one up from the watchlist, derives the taste through viewerTaste
 * and stores the result under the account's key. viewerProfileFor joins such a taste with the
 * account's gender and first name, without any request of its own. Genres and types are ranked by
 * the same share-of-titles rule.
 */
#include "features/home/data/home_viewer.h"

#include <algorithm>
#include <map>

#include "base/json/json.h"
#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/storage/app_storage.h"
#include "core/utils/pattern.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

using base::Json;

constexpr std::size_t kRecent = 30;
constexpr std::size_t kHistoryFloor = 5;

// Counts UTF-16 units in UTF-8 text: continuation bytes (10xxxxxx) add nothing, and a lead byte
// from 0xF0 up stands for a surrogate pair. The two bytes C3 A9 give 1, a four-byte emoji gives 2.
std::size_t utf16Length(const std::string& s) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if ((c & 0xC0) == 0x80) continue;
    n += c >= 0xF0 ? 2 : 1;
  }
  return n;
}

// Counts names (once per title) in order of first meeting; keeps those with
// count × factor ≥ total, most counted first, ties by first meeting.
std::vector<std::string> ranked(const std::vector<std::vector<std::string>>& perTitle, std::size_t total, int factor) {
  std::vector<std::pair<std::string, std::size_t>> counts;
  for (const auto& names : perTitle) {
    std::vector<std::string> once;
    for (const std::string& n : names) {
      if (n.empty() || std::find(once.begin(), once.end(), n) != once.end()) continue;
      once.push_back(n);
      auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == n; });
      if (it == counts.end()) {
        counts.emplace_back(n, 1);
      } else {
        ++it->second;
      }
    }
  }
  std::vector<std::pair<std::string, std::size_t>> kept;
  // Multiplying avoids the rounding of a division: with total 10 and factor 4, a count of 3 stays
  // (12 ≥ 10) and 2 goes (8 < 10).
  for (const auto& c : counts)
    if (c.second * static_cast<std::size_t>(factor) >= total) kept.push_back(c);
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> out;
  for (const auto& c : kept) out.push_back(c.first);
  return out;
}

// The flags are asked before contentType, so an anime film counts as anime and not as movie. A
// title that fits none has no type and is left out of the affinity.
std::optional<std::string> typeOf(const ApiContent& c) {
  if (c.isAnime) return "anime";
  if (c.isAsian) return "asian";
  if (c.contentType == "MOVIE") return "movie";
  if (c.contentType == "SERIES") return "series";
  return std::nullopt;
}

// Returns nullopt for a malformed entry or one that is a full day old, which makes
// loadMemberHistory fetch again and overwrite it.
std::optional<MemberHistory> fromCache(const std::string& text, std::int64_t now) {
  auto j = base::parseJson(text);
  if (!j || !j->is_object()) return std::nullopt;
  const Json* at = base::member(*j, "at");
  const Json* affinity = base::member(*j, "affinity");
  const Json* genres = base::member(*j, "genres");
  const Json* has = base::member(*j, "hasHistory");
  const Json* watched = base::member(*j, "watched");
  if (!at || !at->is_number_integer() || !affinity || !affinity->is_array() || !genres || !genres->is_array() || !has ||
      !has->is_boolean() || !watched || !watched->is_array())
    return std::nullopt;
  if (now - at->get<std::int64_t>() >= kMemberHistoryMs) return std::nullopt;
  auto texts = [](const Json& list) {
    std::vector<std::string> out;
    for (const Json& v : list) out.push_back(v.is_string() ? v.get<std::string>() : base::dumpJson(v));
    return out;
  };
  MemberHistory h;
  h.taste = {texts(*affinity), texts(*genres), has->get<bool>()};
  for (const Json& id : *watched) {
    if (!id.is_number()) return std::nullopt;
    h.watched.insert(apiInt(id).value_or(0));
  }
  return h;
}

}  // namespace

std::optional<std::string> firstNameOf(const AuthUser& user) {
  static const Pattern letters("^\\p{L}+$");
  static const Pattern space("\\s+");
  const std::string trimmed = trimText(user.name);
  if (trimmed.empty()) return std::nullopt;
  auto gap = space.find(trimmed);
  const std::string word = gap ? trimmed.substr(0, gap->start) : trimmed;
  // The limit of 20 is in UTF-16 units, not bytes, so accented or non-Latin names don't reach it
  // early.
  const std::size_t n = utf16Length(word);
  if (n < 1 || n > 20 || !letters.test(word)) return std::nullopt;
  // A name that merely repeats the username, whatever the case, isn't taken for a first name:
  // "Nova" with the username "nova" gives nullopt.
  if (user.username && lowerText(*user.username) == lowerText(word)) return std::nullopt;
  return word;
}

ViewerProfile viewerProfileFor(const AuthUser* user, const ViewerTaste* taste) {
  ViewerProfile p;
  if (!user) return p;
  p.signedIn = true;
  if (user->gender) {
    std::string g = lowerText(*user->gender);
    if (g == "female" || g == "male") p.gender = g;
  }
  if (taste) {
    p.affinity = taste->affinity;
    p.genres = taste->genres;
    p.hasHistory = taste->hasHistory;
  }
  p.firstName = firstNameOf(*user);
  return p;
}

std::vector<std::string> viewerAffinity(const std::vector<std::string>& types) {
  // This floor counts typed titles alone, so six recent titles of which four have a type give
  // genres but no affinity.
  if (types.size() < kHistoryFloor) return {};
  std::vector<std::vector<std::string>> each;
  for (const std::string& t : types) each.push_back({t});
  return ranked(each, types.size(), 4);
}

ViewerTaste viewerTaste(const std::vector<ApiContent>& recent) {
  if (recent.size() < kHistoryFloor) return {};
  std::vector<std::vector<std::string>> genres;
  std::vector<std::string> types;
  for (const ApiContent& c : recent) {
    genres.push_back(c.genres);
    if (auto t = typeOf(c)) types.push_back(*t);
  }
  ViewerTaste taste;
  // A genre needs a third of the titles, a type only a quarter: of 9 titles, 3 must share a genre.
  // The cut to two comes after ranking, so it keeps the most counted.
  taste.genres = ranked(genres, recent.size(), 3);
  if (taste.genres.size() > 2) taste.genres.resize(2);
  taste.affinity = viewerAffinity(types);
  taste.hasHistory = true;
  return taste;
}

base::Task<std::vector<ApiContent>> fetchMyInteraction(std::string kind, std::optional<int> limit) {
  GetOptions options;
  if (limit) options.query = QueryMap{{"limit", std::to_string(*limit)}};
  auto call = api().getJson("/api/interactions/" + kind, options);
  Decoded d = co_await call;
  // The answer may be an object with "items" or the bare list. Another shape, or no answer, gives
  // an empty result and not an error.
  const Json* list = d && d->is_object() ? presentMember(*d, "items") : (d ? &*d : nullptr);
  std::vector<ApiContent> out;
  if (!list || !list->is_array()) co_return out;
  for (const Json& item : *list) {
    if (!item.is_object()) continue;
    ApiContent c = ApiContent::fromJson(item);
    if (!c.title.empty()) out.push_back(std::move(c));
  }
  co_return out;
}

base::Task<MemberHistory> loadMemberHistory(std::string accountId, std::function<std::int64_t()> nowMs) {
  const std::string key = kMemberHistoryKey + accountId;
  auto prefs = AppStorage::prefs();
  if (!prefs) throw std::runtime_error("preferences unavailable");
  if (auto text = prefs->getString(key)) {
    if (auto cached = fromCache(*text, nowMs())) co_return *cached;
  }
  auto watchedCall = fetchMyInteraction("watched");
  std::vector<ApiContent> watched = co_await watchedCall;
  std::vector<ApiContent> recent(watched.begin(), watched.begin() + std::min(watched.size(), kRecent));
  if (recent.size() < kHistoryFloor) {
    try {
      auto listCall = fetchMyInteraction("watchlist");
      std::vector<ApiContent> list = co_await listCall;
      // The set drops titles already in recent. Walking the watchlist from its end takes its last
      // entries first, until 30 titles are reached.
      std::set<std::int64_t> have;
      for (const ApiContent& c : recent) have.insert(c.contentId);
      for (auto it = list.rbegin(); it != list.rend() && recent.size() < kRecent; ++it)
        if (have.insert(it->contentId).second) recent.push_back(*it);
    } catch (const std::exception&) {
      // The watchlist only tops the taste up.
    }
  }
  MemberHistory h;
  h.taste = viewerTaste(recent);
  // Takes the full watched list, not the 30 titles the taste is drawn from, and leaves the
  // watchlist titles out.
  for (const ApiContent& c : watched) h.watched.insert(c.contentId);
  Json cache = {{"at", nowMs()},
                {"affinity", h.taste.affinity},
                {"genres", h.taste.genres},
                {"hasHistory", h.taste.hasHistory},
                {"watched", Json(std::vector<std::int64_t>(h.watched.begin(), h.watched.end()))}};
  // Asked for again because the storage may have changed during the awaits above.
  prefs = AppStorage::prefs();
  if (!prefs) throw std::runtime_error("preferences unavailable");
  prefs->setString(key, base::dumpJson(cache));
  co_return h;
}

void forgetMemberHistory(const std::string& accountId) {
  try {
    if (auto prefs = AppStorage::prefs()) prefs->remove(kMemberHistoryKey + accountId);
  } catch (const std::exception&) {
  }
}

}  // namespace bl
