/*
 * Keeps the recent searches in memory, newest first, and mirrors them to the preferences. Methods
 * that change single entries await load() first, so they work on the stored list and do not
 * overwrite it with a partial one. Changes go through setEntries(), which notifies listeners, and
 * then save().
 */
#include "features/search/data/search_history.h"

#include <algorithm>

#include "core/storage/app_storage.h"
#include "core/utils/pattern.h"
#include "features/search/data/adult_search.h"
#include "platform/prefs/prefs.h"

namespace bl {
namespace {

SearchHistory*& slot() {
  static SearchHistory* history = nullptr;
  return history;
}

std::string keyOf(std::string_view text) { return lowerText(trimText(text)); }

}  // namespace

SearchHistory& SearchHistory::instance() {
  if (!slot()) slot() = new SearchHistory();
  return *slot();
}

// References from instance() are invalid after this; the next call creates a new history.
void SearchHistory::resetForTest() {
  delete slot();
  slot() = nullptr;
}

// The first of several spellings wins: "Dune ", "dune", "Alien" become "Dune", "Alien". It stops
// at kMax, so the later, older entries are the ones lost.
std::vector<std::string> tidySearchHistory(const std::vector<std::string>& stored) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const std::string& raw : stored) {
    std::string text = trimText(raw);
    if (text.empty() || isAdultSearch(text)) continue;
    if (!seen.insert(lowerText(text)).second) continue;
    out.push_back(std::move(text));
    if (out.size() == SearchHistory::kMax) break;
  }
  return out;
}

base::Task<> SearchHistory::load() {
  if (!_loadStarted) {
    // Set before reading, because the read notifies listeners: one that calls load() again then
    // waits for _loaded instead of reading twice. _read() catches its failures, so waiters are
    // released either way.
    _loadStarted = true;
    _read();
    _loaded.set();
  }
  if (!_loaded.isSet()) co_await _loaded.wait();
}

void SearchHistory::_read() {
  try {
    std::shared_ptr<platform::Prefs> prefs = AppStorage::prefs();
    if (!prefs) return;
    std::optional<std::vector<std::string>> stored = prefs->getStringList(kKey);
    if (!stored || stored->empty()) return;
    std::vector<std::string> tidy = tidySearchHistory(*stored);
    if (!tidy.empty()) setEntries(tidy);
    // An adult search once stored leaves the device at once; mere untidiness waits for the next save.
    if (std::any_of(stored->begin(), stored->end(), [](const std::string& s) { return isAdultSearch(s); })) {
      if (tidy.empty()) {
        prefs->remove(kKey);
      } else {
        prefs->setStringList(kKey, tidy);
      }
    }
  } catch (...) {
    // The history stays as it was for this run.
  }
}

void SearchHistory::setEntries(std::vector<std::string> next) {
  _entries = std::move(next);
  notify();
}

void SearchHistory::save() const {
  try {
    if (std::shared_ptr<platform::Prefs> prefs = AppStorage::prefs()) prefs->setStringList(kKey, _entries);
  } catch (...) {
    // Not retried: the entries in memory hold for the rest of the run.
  }
}

// Puts the text in front and drops an older entry that differs only in case: with "Dune", "Alien"
// stored, "alien " gives "alien", "Dune". Blank, adult and private texts are refused before
// anything is loaded.
base::Task<> SearchHistory::record(std::string text) {
  const std::string trimmed = trimText(text);
  if (trimmed.empty() || isAdultSearch(trimmed) || _private.count(lowerText(trimmed))) co_return;
  auto loading = load();
  co_await loading;
  const std::string key = lowerText(trimmed);
  std::vector<std::string> next = {trimmed};
  for (const std::string& e : _entries)
    if (lowerText(e) != key && next.size() < kMax) next.push_back(e);
  // Repeating the latest search with the same spelling causes no notice and no write.
  if (next == _entries) co_return;
  setEntries(std::move(next));
  save();
}

base::Task<> SearchHistory::remove(std::string text) {
  const std::string key = keyOf(text);
  if (key.empty()) co_return;
  auto loading = load();
  co_await loading;
  std::vector<std::string> next;
  for (const std::string& e : _entries)
    if (lowerText(e) != key) next.push_back(e);
  // The loop can only drop entries, so an equal size means nothing matched.
  if (next.size() == _entries.size()) co_return;
  setEntries(std::move(next));
  save();
}

base::Task<> SearchHistory::markPrivate(std::string text) {
  const std::string key = keyOf(text);
  if (key.empty()) co_return;
  // Marked before the removal, so record() already refuses the text while the removal waits for
  // the load.
  _private.insert(key);
  auto removing = remove(std::move(text));
  co_await removing;
}

base::Task<> SearchHistory::clear() {
  // A reading not begun yet never begins: the stored list cannot come back this run.
  if (!_loadStarted) {
    _loadStarted = true;
    _loaded.set();
  }
  if (!_entries.empty()) setEntries({});
  try {
    // Removed even when no entries are in memory, since a stored list may not have been read yet.
    if (std::shared_ptr<platform::Prefs> prefs = AppStorage::prefs()) prefs->remove(kKey);
  } catch (...) {
  }
  co_return;
}

}  // namespace bl
