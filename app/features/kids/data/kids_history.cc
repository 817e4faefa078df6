/*
 * Holds two lazily built singletons, the watched list and the channel to resume, each able to
 * notify listeners and write to the preferences. Every change to the list passes through save(),
 * which notifies before it looks for storage, so listeners hear of it even when no preferences
 * exist.
 */
#include "features/kids/data/kids_history.h"

#include <memory>

#include "base/json/json.h"
#include "core/storage/app_storage.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace {

std::unique_ptr<KidsHistory>& historySlot() {
  static std::unique_ptr<KidsHistory> h;
  return h;
}

std::unique_ptr<KidsResume>& resumeSlot() {
  static std::unique_ptr<KidsResume> r;
  return r;
}

}  // namespace

KidsHistory& KidsHistory::instance() {
  if (!historySlot()) historySlot().reset(new KidsHistory());
  return *historySlot();
}

void KidsHistory::resetForTest() { historySlot().reset(); }

base::Task<> KidsHistory::add(KidsWatch entry) {
  _entries.push_back(std::move(entry));
  co_await save();
}

base::Task<> KidsHistory::clear() {
  if (_entries.empty()) co_return;
  _entries.clear();
  co_await save();
}

// Rewrites the whole list under one key each time, so the latest write alone is enough to restore
// it.
base::Task<> KidsHistory::save() {
  notify();
  base::Json list = base::Json::array();
  for (const KidsWatch& e : _entries)
    list.push_back({{"id", e.id}, {"title", e.title}, {"at", e.atMs}, {"detail", e.detail}});
  auto prefs = AppStorage::prefs();
  if (!prefs) co_return;
  prefs->setString(kKey, list.dump());
  co_await prefs->flush();
}

KidsResume& KidsResume::instance() {
  if (!resumeSlot()) resumeSlot().reset(new KidsResume());
  return *resumeSlot();
}

void KidsResume::resetForTest() { resumeSlot().reset(); }

// The stored key goes even when _channel is empty, because this class never loads a stored channel
// into memory.
base::Task<> KidsResume::forget() {
  if (_channel) {
    _channel.reset();
    notify();
  }
  auto prefs = AppStorage::prefs();
  if (!prefs) co_return;
  prefs->remove(kKey);
  co_await prefs->flush();
}

}  // namespace bl
