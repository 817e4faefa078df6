#include "core/api/catalogue_cache.h"

#include <glib.h>

#include <algorithm>

#include "base/async/clock.h"
#include "base/log/log.h"
#include "core/api/api_json.h"
#include "core/storage/app_storage.h"
#include "core/version.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace {
constexpr std::int64_t kMaxAgeMs = 86'400'000;
constexpr std::size_t kMaxRows = 64;
constexpr std::int64_t kMaxChars = 2'097'152;
constexpr std::int64_t kMaxEntryChars = 524'288;

CatalogueCache* g_cache = nullptr;

std::int64_t wallNow() { return base::clock().wallMs(); }

// Compiled on first use and kept: every read of the service asks whether it is a catalogue path.
struct PathPattern {
  explicit PathPattern(const char* pattern)
      : regex(g_regex_new(pattern, G_REGEX_OPTIMIZE, G_REGEX_MATCH_DEFAULT, nullptr)) {}
  bool matches(std::string_view path) const {
    return g_regex_match_full(regex, path.data(), gssize(path.size()), 0, G_REGEX_MATCH_DEFAULT, nullptr, nullptr);
  }
  GRegex* regex;  // never freed: lives as long as the process
};

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
}  // namespace

CatalogueCache& CatalogueCache::instance() {
  if (!g_cache) g_cache = new CatalogueCache();
  return *g_cache;
}

void CatalogueCache::resetForTest() {
  delete g_cache;
  g_cache = nullptr;
}

bool CatalogueCache::isCataloguePath(std::string_view path) {
  static const PathPattern content("^/api/content/\\d+(/similar)?$");
  static const PathPattern list("^/api/lists/\\d+$");
  static const PathPattern reviews("^/api/reviews/content/\\d+$");
  // The patterns run only on the paths their own start could match.
  return path == "/api/home" || startsWith(path, "/api/home/") || startsWith(path, "/api/watch-type/") ||
         startsWith(path, "/api/franchise/") || path == "/api/content/browse" ||
         (startsWith(path, "/api/content/") && content.matches(path)) || path == "/api/lists/public" ||
         (startsWith(path, "/api/lists/") && list.matches(path)) ||
         (startsWith(path, "/api/reviews/") && reviews.matches(path));
}

bool CatalogueCache::holds(std::string_view path, const std::optional<QueryMap>& query) {
  if (!isCataloguePath(path)) return false;
  if (!query) return true;
  for (const auto& [k, v] : *query) {
    if (k == "offset") {
      auto off = apiInt(base::Json(v));
      if (off && *off != 0) return false;
    }
    if (k == "q" && !v.empty()) return false;
  }
  return true;
}

std::shared_ptr<platform::Prefs> CatalogueCache::store() {
  if (_store) return _store;
  auto dir = AppStorage::support();
  if (!dir) return nullptr;
  try {
    _store = platform::Prefs::open(*dir / kFileName);
  } catch (const std::exception& e) {
    // A damaged cache file is only a lost cache: start it again empty.
    base::debugLog("storage", std::string("catalogue cache unreadable, starting empty: ") + e.what());
    std::error_code ec;
    std::filesystem::remove(*dir / kFileName, ec);
    try {
      _store = platform::Prefs::open(*dir / kFileName);
    } catch (const std::exception&) {
      return nullptr;
    }
  }
  return _store;
}

base::Task<void> CatalogueCache::load() {
  if (!_loadDone) {
    _loadDone = std::make_shared<base::Event>();
    auto done = _loadDone;
    co_await doLoad();
    done->set();
    co_return;
  }
  auto done = _loadDone;
  co_await done->wait();
}

base::Task<void> CatalogueCache::doLoad() {
  auto s = store();
  if (!s) {
    _loaded = true;
    co_return;
  }
  try {
    _rows.clear();
    auto indexText = s->getString(kIndexKey);
    std::optional<base::Json> index = indexText ? base::parseJson(*indexText) : std::nullopt;
    const bool usable = index && index->is_object() && base::readString(*index, "app") == kAppVersion &&
                        base::member(*index, "entries") && base::member(*index, "entries")->is_object();
    if (usable) {
      const std::int64_t now = wallNow();
      for (auto it = (*index)["entries"].begin(); it != (*index)["entries"].end(); ++it) {
        if (!it->is_object()) continue;
        Row r{apiIntAt(*it, "at").value_or(0), apiIntAt(*it, "n").value_or(0)};
        if (now - r.at > kMaxAgeMs) continue;
        _rows.emplace_back(it.key(), r);
      }
    }
    for (const auto& key : s->keys()) {
      if (!startsWith(key, kEntryPrefix)) continue;
      const std::string address = key.substr(std::string_view(kEntryPrefix).size());
      if (std::none_of(_rows.begin(), _rows.end(), [&](const auto& r) { return r.first == address; })) s->remove(key);
    }
    if (indexText && !usable) saveIndex();
  } catch (const std::exception&) {
    _rows.clear();
  }
  _loaded = true;
}

std::optional<std::string> CatalogueCache::peek(const std::string& key) {
  if (!_loaded || !_store) return std::nullopt;
  auto row = std::find_if(_rows.begin(), _rows.end(), [&](const auto& r) { return r.first == key; });
  if (row == _rows.end()) return std::nullopt;
  if (wallNow() - row->second.at > kMaxAgeMs || row->second.at <= _suppressMark) return std::nullopt;
  return _store->getString(kEntryPrefix + key);
}

base::Task<bool> CatalogueCache::put(std::string key, base::Json value) {
  if (!value.is_object() && !value.is_array()) co_return false;
  const std::int64_t generation = _clearGeneration;
  co_await load();
  if (generation != _clearGeneration || !_store) co_return false;
  std::string text;
  try {
    text = value.dump();
  } catch (const std::exception&) {
    co_return false;
  }
  if (std::int64_t(g_utf8_strlen(text.c_str(), std::int64_t(text.size()))) > kMaxEntryChars) co_return false;
  auto old = _store->getString(kEntryPrefix + key);
  const bool replaced = old && *old != text;
  const Row row{wallNow(), std::int64_t(g_utf8_strlen(text.c_str(), std::int64_t(text.size())))};
  auto it = std::find_if(_rows.begin(), _rows.end(), [&](const auto& r) { return r.first == key; });
  if (it == _rows.end()) {
    _rows.emplace_back(key, row);
  } else {
    it->second = row;
  }
  _store->setString(kEntryPrefix + key, text);
  evict(key);
  saveIndex();
  co_return replaced;
}

void CatalogueCache::forget(const std::string& key) {
  const std::size_t dropped = std::erase_if(_rows, [&](const auto& r) { return r.first == key; });
  if (!dropped || !_store) return;
  _store->remove(kEntryPrefix + key);
  saveIndex();
}

void CatalogueCache::evict(const std::string& keep) {
  std::int64_t sum = 0;
  for (const auto& r : _rows) sum += r.second.n;
  if (_rows.size() <= kMaxRows && sum <= kMaxChars) return;
  std::vector<std::pair<std::string, Row>> byAge = _rows;
  std::stable_sort(byAge.begin(), byAge.end(), [](const auto& a, const auto& b) { return a.second.at < b.second.at; });
  for (const auto& [key, row] : byAge) {
    if (_rows.size() <= kMaxRows && sum <= kMaxChars) break;
    if (key == keep) continue;
    std::erase_if(_rows, [&](const auto& r) { return r.first == key; });
    _store->remove(kEntryPrefix + key);
    sum -= row.n;
  }
}

void CatalogueCache::saveIndex() {
  if (!_store) return;
  base::Json entries = base::Json::object();
  for (const auto& [key, row] : _rows) entries[key] = {{"at", row.at}, {"n", row.n}};
  base::Json index = {{"app", kAppVersion}, {"entries", std::move(entries)}};
  _store->setString(kIndexKey, index.dump());
}

base::Task<void> CatalogueCache::clear() {
  ++_clearGeneration;
  auto rows = std::move(_rows);
  _rows.clear();
  if (auto s = store()) {
    for (const auto& r : rows) s->remove(kEntryPrefix + r.first);
    for (const auto& key : s->keys()) {
      if (startsWith(key, "bl:catalogue:v1:")) s->remove(key);
    }
  }
  co_return;
}

void CatalogueCache::suppressHeld() { _suppressMark = wallNow(); }

CatalogueUpdates& CatalogueUpdates::instance() {
  static CatalogueUpdates u;
  return u;
}

void CatalogueUpdates::announce(std::string path) {
  _lastPath = std::move(path);
  ++_revision;
  notify();
}

}  // namespace bl
