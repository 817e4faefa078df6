#include "download_meta.h"

#include <functional>
#include <memory>
#include <utility>

#include "base/async/chain.h"
#include "core/storage/app_storage.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace {

std::optional<std::int64_t> intOf(const base::Json& j, const char* key) {
  const base::Json* v = base::member(j, key);
  if (!v || !v->is_number()) return std::nullopt;
  if (v->is_number_integer()) return v->get<std::int64_t>();
  return static_cast<std::int64_t>(v->get<double>());
}

std::optional<std::string> textOf(const base::Json& j, const char* key) {
  const base::Json* v = base::member(j, key);
  if (!v || !v->is_string()) return std::nullopt;
  return v->get<std::string>();
}

bool flagOf(const base::Json& j, const char* key) {
  const base::Json* v = base::member(j, key);
  return v && v->is_boolean() && v->get<bool>();
}

std::string textForm(const base::Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// The stored object; anything unreadable counts as an empty one.
base::Json rawStore(const platform::Prefs& prefs) {
  auto text = prefs.getString(DownloadMetaStore::kKey);
  if (!text) return base::Json::object();
  auto parsed = base::parseJson(*text);
  if (!parsed || !parsed->is_object()) return base::Json::object();
  return std::move(*parsed);
}

base::Chain& chain() {
  static auto* c = new base::Chain();
  return *c;
}

using Change = std::function<void(base::Json&)>;

base::Task<> write(Change change) {
  auto job = [change = std::move(change)]() -> base::Task<> {
    auto prefs = AppStorage::prefs();
    if (!prefs) co_return;
    base::Json store = rawStore(*prefs);
    change(store);
    prefs->setString(DownloadMetaStore::kKey, base::dumpJson(store));
    co_return;
  };
  co_await chain().run(std::move(job));
}

}  // namespace

DownloadMeta DownloadMeta::fromJson(const base::Json& j) {
  DownloadMeta m;
  m.contentId = intOf(j, "c");
  m.title = textOf(j, "t");
  m.isSeries = flagOf(j, "s");
  m.seasonLabel = textOf(j, "se");
  m.episodeLabel = textOf(j, "ep");
  m.posterUrl = textOf(j, "a");
  m.sizeBytes = intOf(j, "b");
  m.channelId = intOf(j, "ch");
  m.messageId = intOf(j, "m");
  m.fast = flagOf(j, "f");
  if (const base::Json* sl = base::member(j, "sl"); sl && sl->is_array()) {
    std::vector<std::string> langs;
    for (const base::Json& v : *sl) langs.push_back(textForm(v));
    m.subtitleLanguages = std::move(langs);
  }
  return m;
}

base::Json DownloadMeta::toJson() const {
  base::Json j = base::Json::object();
  if (contentId) j["c"] = *contentId;
  if (title) j["t"] = *title;
  if (isSeries) j["s"] = true;
  if (seasonLabel) j["se"] = *seasonLabel;
  if (episodeLabel) j["ep"] = *episodeLabel;
  if (posterUrl) j["a"] = *posterUrl;
  if (sizeBytes) j["b"] = *sizeBytes;
  if (channelId) j["ch"] = *channelId;
  if (messageId) j["m"] = *messageId;
  if (fast) j["f"] = true;
  if (subtitleLanguages && !subtitleLanguages->empty()) j["sl"] = *subtitleLanguages;
  return j;
}

std::map<std::string, DownloadMeta> DownloadMetaStore::all() {
  std::map<std::string, DownloadMeta> out;
  auto prefs = AppStorage::prefs();
  if (!prefs) return out;
  base::Json store = rawStore(*prefs);
  for (auto it = store.begin(); it != store.end(); ++it)
    if (it.value().is_object()) out.emplace(it.key(), DownloadMeta::fromJson(it.value()));
  return out;
}

base::Task<> DownloadMetaStore::remember(std::string id, DownloadMeta meta) {
  base::Json value = meta.toJson();
  Change change = [id = std::move(id), value = std::move(value)](base::Json& store) { store[id] = value; };
  co_await write(std::move(change));
}

base::Task<> DownloadMetaStore::forget(std::vector<std::string> ids) {
  if (ids.empty()) co_return;
  Change change = [ids = std::move(ids)](base::Json& store) {
    for (const std::string& id : ids) store.erase(id);
  };
  co_await write(std::move(change));
}

base::Task<> DownloadMetaStore::rekey(std::string oldId, std::string newId, std::optional<DownloadMeta> record) {
  if (oldId == newId) co_return;
  std::optional<base::Json> given;
  if (record) given = record->toJson();
  Change change = [oldId = std::move(oldId), newId = std::move(newId), given = std::move(given)](base::Json& store) {
    std::optional<base::Json> held;
    if (auto it = store.find(oldId); it != store.end()) {
      held = *it;
      store.erase(it);
    }
    if (given) held = given;
    if (held) store[newId] = *held;
  };
  co_await write(std::move(change));
}

base::Task<> DownloadMetaStore::idle() { return chain().idle(); }

}  // namespace bl
