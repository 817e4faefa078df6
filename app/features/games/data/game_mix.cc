/*
 * Converts a game's filter between its in-memory form and the forms it travels in: a JSON object
 * for storage and request bodies, query parameters, and a readable line. It also decodes the
 * service's counts for a mix. toJson, query and label leave out whatever is at its default, and
 * fromJson starts from a default mix, so a missing key and a default choice mean the same. Writing
 * and reading both spell the enums through wireValue, so a changed spelling there also changes how
 * already stored mixes read.
 */
#include "features/games/data/game_mix.h"

#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/i18n/tr.h"
#include "platform/prefs/prefs.h"

namespace bl {

const char* wireValue(MixKind k) {
  switch (k) {
    case MixKind::movie:
      return "MOVIE";
    case MixKind::series:
      return "SERIES";
    case MixKind::anime:
      return "ANIME";
    case MixKind::asian:
      return "ASIAN";
  }
  return "";
}

const char* wireValue(MixSource s) {
  switch (s) {
    case MixSource::popular:
      return "popular";
    case MixSource::top:
      return "top";
    case MixSource::recent:
      // The wire word differs from the enumerator: recent travels and is stored as "new".
      return "new";
    case MixSource::watched:
      return "watched";
  }
  return "";
}

std::string label(MixKind k) {
  switch (k) {
    case MixKind::movie:
      return tr("Movies");
    case MixKind::series:
      return tr("Series");
    case MixKind::anime:
      return tr("Anime");
    case MixKind::asian:
      return tr("Asian dramas");
  }
  return {};
}

std::string label(MixSource s) {
  switch (s) {
    case MixSource::popular:
      return tr("Popular");
    case MixSource::top:
      return tr("Top rated");
    case MixSource::recent:
      return tr("New");
    case MixSource::watched:
      return tr("What I've watched");
  }
  return {};
}

// The with-methods change a copy and return it, so calls can be chained and the receiver keeps its
// values. Passing nullopt clears that part of the filter.
GameMix GameMix::withKind(std::optional<MixKind> k) const {
  GameMix m = *this;
  m._kind = k;
  return m;
}
GameMix GameMix::withFrom(MixSource s) const {
  GameMix m = *this;
  m._source = s;
  return m;
}
GameMix GameMix::withDecade(std::optional<int> d) const {
  GameMix m = *this;
  m._decade = d;
  return m;
}
GameMix GameMix::withGenre(std::optional<std::string> g) const {
  GameMix m = *this;
  m._genre = std::move(g);
  return m;
}

base::Json GameMix::toJson() const {
  base::Json j = base::Json::object();
  if (_kind) j["kind"] = wireValue(*_kind);
  if (_source != MixSource::popular) j["from"] = wireValue(_source);
  if (_decade) j["decade"] = *_decade;
  if (_genre) j["genre"] = *_genre;
  return j;
}

QueryMap GameMix::query() const {
  QueryMap q;
  if (_kind) q.emplace_back("kind", wireValue(*_kind));
  if (_source != MixSource::popular) q.emplace_back("from", wireValue(_source));
  if (_decade) q.emplace_back("decade", std::to_string(*_decade));
  if (_genre) q.emplace_back("genre", *_genre);
  return q;
}

std::string GameMix::label() const {
  // The bl:: prefix is needed because inside the class the plain name finds this member and hides
  // the free label functions.
  std::string out = _kind ? bl::label(*_kind) : tr("Everything");
  const auto add = [&](const std::string& part) { out += " · " + part; };
  if (_source != MixSource::popular) add(bl::label(_source));
  if (_decade) add(std::to_string(*_decade) + "s");
  if (_genre) add(*_genre);
  return out;
}

GameMix GameMix::fromJson(const base::Json& j) {
  GameMix m;
  if (!j.is_object()) return m;
  if (const auto* k = base::member(j, "kind"); k && k->is_string()) {
    for (MixKind kind : kMixKinds) {
      // The match is exact, so "movie" is not "MOVIE"; a word that matches nothing leaves the
      // default in place.
      if (*k == wireValue(kind)) m._kind = kind;
    }
  }
  if (const auto* f = base::member(j, "from"); f && f->is_string()) {
    for (MixSource s : kMixSources) {
      if (*f == wireValue(s)) m._source = s;
    }
  }
  // Only whole decades are kept: 1990 % 10 is 0 and stays, 1995 leaves 5 and is dropped.
  if (auto d = apiIntAt(j, "decade"); d && *d % 10 == 0) m._decade = int(*d);
  m._genre = trimmedTextAt(j, "genre");
  return m;
}

namespace {
std::string mixKey(const std::string& slug) { return "games." + slug + ".mix"; }
}  // namespace

GameMix readGameMix(const platform::Prefs& prefs, const std::string& slug) {
  const auto text = prefs.getString(mixKey(slug));
  // No stored text, text that does not parse and JSON that is not an object all end as the default
  // mix, so callers have no error to handle.
  if (!text) return {};
  const auto j = base::parseJson(*text);
  return j ? GameMix::fromJson(*j) : GameMix{};
}

void saveGameMix(platform::Prefs& prefs, const std::string& slug, const GameMix& mix) {
  // A default mix is stored as an empty object; the key is not removed.
  prefs.setString(mixKey(slug), base::dumpJson(mix.toJson()));
}

namespace {
std::int64_t intOr0(const base::Json& j, std::string_view key) { return apiIntAt(j, key).value_or(0); }
}  // namespace

std::optional<MixFacets> MixFacets::fromJson(const base::Json& j) {
  if (!j.is_object()) return std::nullopt;
  const auto count = apiIntAt(j, "count");
  // The count is the one required field. Without it there is no result at all, while other gaps
  // become zeros or skipped rows.
  if (!count) return std::nullopt;
  MixFacets f;
  f.count = *count;
  // Static, so the references below have an object to bind to when a member is absent or not an
  // object.
  static const base::Json empty = base::Json::object();
  const auto* kinds = base::member(j, "kinds");
  const auto* sources = base::member(j, "sources");
  const base::Json& k = kinds && kinds->is_object() ? *kinds : empty;
  const base::Json& s = sources && sources->is_object() ? *sources : empty;
  // Slot i belongs to kMixKinds[i], so the order of that array fixes the meaning of the counts.
  // With MOVIE 80 and ANIME 7 the slots are 80, 0, 7, 0.
  for (std::size_t i = 0; i < kMixKinds.size(); ++i) f.kinds[i] = intOr0(k, wireValue(kMixKinds[i]));
  for (std::size_t i = 0; i < kMixSources.size(); ++i) f.sources[i] = intOr0(s, wireValue(kMixSources[i]));
  if (const auto* d = base::member(j, "decades"); d && d->is_array()) {
    for (const auto& e : *d) {
      if (!e.is_object()) continue;
      // A row without a readable decade is skipped, but a decade without a count stays with 0.
      if (auto decade = apiIntAt(e, "decade")) f.decades.emplace_back(int(*decade), intOr0(e, "count"));
    }
  }
  if (const auto* g = base::member(j, "genres"); g && g->is_array()) {
    for (const auto& e : *g) {
      if (!e.is_object()) continue;
      if (const auto* genre = base::member(e, "genre"); genre && genre->is_string()) {
        f.genres.emplace_back(genre->get<std::string>(), intOr0(e, "count"));
      }
    }
  }
  const auto* signedIn = base::member(j, "signedIn");
  f.signedIn = signedIn && signedIn->is_boolean() && signedIn->get<bool>();
  return f;
}

// The arguments are taken by value so the coroutine owns them across the wait. A missing answer
// and one without a count both give nullopt.
base::Task<std::optional<MixFacets>> fetchMixFacets(std::string slug, GameMix mix) {
  GetOptions options{.fresh = true, .query = mix.query()};
  const Decoded answer = co_await api().getJson("/api/games/" + slug + "/mix", options);
  if (!answer) co_return std::nullopt;
  co_return MixFacets::fromJson(*answer);
}

}  // namespace bl
