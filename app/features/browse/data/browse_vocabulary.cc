/*
 * Fetches and keeps the genre list and the browse lists by kind in two stores that last for the
 * whole process. A load answers from its store when it can; otherwise it joins the running fetch
 * or spawns one, waits for its event and reads the result from the shared record. The stores are
 * used without a lock, so all callers must run on one thread.
 */
#include "features/browse/data/browse_vocabulary.h"

#include <exception>
#include <utility>

#include "base/async/event.h"
#include "core/api/catalogue_endpoints.h"

namespace bl {
namespace {

// One fetch in progress: its callers wait for `done` and read `result`.
template <typename T>
struct Shared {
  base::Event done;
  std::vector<T> result;
};

// An empty optional means no fetch has succeeded yet, while a loaded empty list is a kept answer
// and is not asked for again.
struct GenreStore {
  std::optional<std::vector<ApiGenre>> loaded;
  std::shared_ptr<Shared<ApiGenre>> inFlight;
};
GenreStore& genres() {
  static auto* s = new GenreStore();
  return *s;
}

// Both maps are keyed by kind, so fetches of different kinds run side by side. An empty list is
// never put in the cache.
struct VocabStore {
  std::map<std::string, std::vector<BrowseVocabEntry>> cached;
  std::map<std::string, std::shared_ptr<Shared<BrowseVocabEntry>>> inFlight;
};
VocabStore& vocab() {
  static auto* s = new VocabStore();
  return *s;
}

}  // namespace

// The stores hold these records through their base type, because Fetch is private to each class.
struct GenreVocabulary::Fetch : Shared<ApiGenre> {};
struct BrowseVocabulary::Fetch : Shared<BrowseVocabEntry> {};

base::Task<std::vector<ApiGenre>> GenreVocabulary::loadGenres() {
  GenreStore& s = genres();
  if (s.loaded) co_return *s.loaded;
  std::shared_ptr<Shared<ApiGenre>> running = s.inFlight;
  if (!running) {
    auto f = std::make_shared<Fetch>();
    // Registered before the spawn, so that the fetch finds itself in the store however soon it
    // finishes.
    s.inFlight = f;
    base::spawn(_fetch(f));
    running = f;
  }
  if (!running->done.isSet()) co_await running->done.wait();
  // Read from the record and not from the store, which holds nothing after a failure.
  co_return running->result;
}

base::Task<std::vector<ApiGenre>> GenreVocabulary::_fetch(std::shared_ptr<Fetch> f) {
  GenreStore& s = genres();
  try {
    auto call = fetchGenres();
    f->result = co_await call;
    // After a reset the store no longer points at this fetch, so a late answer reaches its waiters
    // but is not kept.
    if (s.inFlight == f) s.loaded = f->result;
  } catch (...) {
    f->result.clear();
  }
  // Cleared before the waiters wake, so that one who asks again after a failure starts a new
  // fetch.
  if (s.inFlight == f) s.inFlight.reset();
  f->done.set();
  co_return f->result;
}

base::Task<std::vector<std::string>> GenreVocabulary::load() {
  auto loading = loadGenres();
  std::vector<ApiGenre> list = co_await loading;
  std::vector<std::string> out;
  out.reserve(list.size());
  for (const ApiGenre& g : list) out.push_back(g.title);
  co_return out;
}

std::vector<std::string> GenreVocabulary::titles() {
  std::vector<std::string> out;
  if (const auto& loaded = genres().loaded)
    for (const ApiGenre& g : *loaded) out.push_back(g.title);
  return out;
}

const std::optional<std::vector<ApiGenre>>& GenreVocabulary::loaded() { return genres().loaded; }

void GenreVocabulary::resetForTest() { genres() = {}; }

base::Task<std::vector<BrowseVocabEntry>> BrowseVocabulary::load(std::string kind) {
  VocabStore& s = vocab();
  if (auto it = s.cached.find(kind); it != s.cached.end()) co_return it->second;
  std::shared_ptr<Shared<BrowseVocabEntry>> running;
  if (auto it = s.inFlight.find(kind); it != s.inFlight.end()) running = it->second;
  if (!running) {
    auto f = std::make_shared<Fetch>();
    s.inFlight[kind] = f;
    base::spawn(_fetch(kind, f));
    running = f;
  }
  if (!running->done.isSet()) co_await running->done.wait();
  co_return running->result;
}

base::Task<std::vector<BrowseVocabEntry>> BrowseVocabulary::_fetch(std::string kind, std::shared_ptr<Fetch> f) {
  VocabStore& s = vocab();
  try {
    auto call = fetchBrowseVocab(kind);
    auto answer = co_await call;
    for (auto& [title, count] : answer) f->result.push_back({std::move(title), count});
    auto it = s.inFlight.find(kind);
    // An empty list is left out of the cache, so the next load of this kind asks again.
    if (!f->result.empty() && it != s.inFlight.end() && it->second == f) s.cached[kind] = f->result;
  } catch (...) {
    f->result.clear();
  }
  if (auto it = s.inFlight.find(kind); it != s.inFlight.end() && it->second == f) s.inFlight.erase(it);
  f->done.set();
  co_return f->result;
}

std::vector<BrowseVocabEntry> BrowseVocabulary::of(const std::string& kind) {
  const auto& cached = vocab().cached;
  auto it = cached.find(kind);
  return it == cached.end() ? std::vector<BrowseVocabEntry>{} : it->second;
}

void BrowseVocabulary::resetForTest() { vocab() = {}; }

}  // namespace bl
