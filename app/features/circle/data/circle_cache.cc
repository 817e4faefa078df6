/*
 * Holds one viewer's inbox and recent chats in memory and mirrors them as one JSON text in the
 * preferences. load() fills memory from that text once; it should come before the first save,
 * because a save rewrites the whole text from memory and would lose chats not yet read. Reads
 * compare the owner with whoever is signed in and give none on a mismatch. The saves and forget()
 * first call adopt(), which empties the cache when the viewer has changed, then change memory and
 * write it out.
 */
#include "features/circle/data/circle_cache.h"

#include <algorithm>
#include <utility>

#include "base/async/clock.h"
#include "base/log/log.h"
#include "core/api/api_json.h"
#include "core/storage/app_storage.h"
#include "core/utils/pattern.h"
#include "features/auth/auth_service.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace {

using base::Json;

// None when signed out. Callers compare this value as it is, so signed out counts as a viewer of
// its own.
std::optional<std::string> viewerId() {
  const auto& user = AuthService::instance().user();
  return user ? std::optional(user->id) : std::nullopt;
}

// Kept behind a pointer so that a test can drop the cache and get a new, unloaded one, as after a
// restart.
std::unique_ptr<CircleCache>& slot() {
  static std::unique_ptr<CircleCache> cache;
  return cache;
}

}  // namespace

CircleCache& CircleCache::instance() {
  if (!slot()) slot() = std::make_unique<CircleCache>();
  return *slot();
}

// References obtained from instance() before this call dangle after it.
void CircleCache::resetForTest() { slot().reset(); }

// Two absent ids compare equal, so a cache without an owner belongs to the signed-out state.
bool CircleCache::isMine() const { return _owner == viewerId(); }

base::Task<> CircleCache::load() {
  if (!_loaded) readStored();
  co_return;
}

void CircleCache::readStored() {
  // Set before reading, so a value that is missing or damaged is not tried again by later loads.
  _loaded = true;
  try {
    auto prefs = AppStorage::prefs();
    if (!prefs) return;
    const std::optional<std::string> text = prefs->getString(kKey);
    if (!text) return;
    const std::optional<Json> stored = base::parseJson(*text);
    if (!stored || !stored->is_object()) return;
    // A `user` that is present but not text is refused outright. Treated as absent it would match
    // a signed-out viewer and show them someone's rows.
    const Json* user = presentMember(*stored, "user");
    const std::optional<std::string> storedUser =
        user && user->is_string() ? std::optional(user->get<std::string>()) : std::nullopt;
    if ((user && !user->is_string()) || storedUser != viewerId()) return;
    std::optional<std::vector<CircleListItem>> inbox;
    if (const Json* rows = presentMember(*stored, "inbox"); rows && rows->is_array())
      inbox = recordsAt<CircleListItem>(*stored, "inbox");
    std::map<std::int64_t, Chat> chats;
    // Carries the highest stamp seen forward, so chats saved after loading rank as newer even if
    // the clock now reads earlier than the stored stamps.
    std::int64_t last = _lastStamp;
    if (const Json* held = presentMember(*stored, "chats"); held && held->is_object()) {
      for (const auto& [key, value] : held->items()) {
        // One bad entry costs only itself: a key such as "abc" or a value that is no object is
        // skipped. A chat without `at` gets 0 and is first in line for eviction.
        const std::optional<std::int64_t> id = parseIntText(key);
        if (!id || !value.is_object()) continue;
        Chat chat{.items = recordsAt<CircleMessage>(value, "items"), .at = numericAt(value, "at").value_or(0)};
        last = std::max(last, chat.at);
        chats[*id] = std::move(chat);
      }
    }
    // Assigned only once everything has been decoded, so a record that throws halfway leaves no
    // mix of old and new.
    _owner = viewerId();
    _inbox = std::move(inbox);
    _chats = std::move(chats);
    _lastStamp = last;
  } catch (const std::exception& e) {
    base::debugLog("circles", std::string("the saved circles do not read, starting empty: ") + e.what());
    _inbox.reset();
    _chats.clear();
  }
}

std::optional<std::vector<CircleListItem>> CircleCache::inbox() const { return isMine() ? _inbox : std::nullopt; }

// None means not cached or not this viewer's; a chat saved with no messages gives an empty list.
std::optional<std::vector<CircleMessage>> CircleCache::messagesFor(std::int64_t circleId) const {
  if (!isMine()) return std::nullopt;
  auto it = _chats.find(circleId);
  if (it == _chats.end()) return std::nullopt;
  return it->second.items;
}

// Has to run before any change. Otherwise save() would write the new viewer's data under the old
// owner, or the old owner's chats under the new one.
void CircleCache::adopt() {
  if (isMine()) return;
  _inbox.reset();
  _chats.clear();
  _lastStamp = 0;
  _owner = viewerId();
}

// Strictly rising even when the clock repeats or steps back: after 1000, a clock at 1000 gives
// 1001, and one at 900 then gives 1002. Eviction relies on stamps having no ties.
std::int64_t CircleCache::stamp() {
  std::int64_t now = base::clock().wallMs();
  if (now <= _lastStamp) now = _lastStamp + 1;
  _lastStamp = now;
  return now;
}

void CircleCache::evict() {
  if (_chats.size() <= kChats) return;
  std::vector<std::pair<std::int64_t, std::int64_t>> byAge;  // (stamp, id)
  for (const auto& [id, chat] : _chats) byAge.emplace_back(chat.at, id);
  // Newest first, so the entries from index kChats on are the oldest: with nine chats, index 8
  // alone goes. Ids were copied out, so erasing from the map here disturbs no iteration.
  std::sort(byAge.begin(), byAge.end(), std::greater<>());
  for (std::size_t i = kChats; i < byAge.size(); ++i) _chats.erase(byAge[i].second);
}

void CircleCache::saveInbox(std::vector<CircleListItem> items) {
  adopt();
  _inbox = std::move(items);
  save();
}

void CircleCache::saveMessages(std::int64_t circleId, std::vector<CircleMessage> messages) {
  adopt();
  // Messages come oldest first, so the surplus is cut from the front: 41 messages lose the first.
  if (messages.size() > kMessagesPerChat)
    messages.erase(messages.begin(), messages.end() - static_cast<std::ptrdiff_t>(kMessagesPerChat));
  _chats[circleId] = Chat{.items = std::move(messages), .at = stamp()};
  evict();
  save();
}

void CircleCache::forget(std::int64_t circleId) {
  adopt();
  // With no cached chat nothing is written and the inbox row stays. After a change of viewer
  // adopt() has just emptied the chats, so the previous owner's stored text is also left as it
  // was.
  if (_chats.erase(circleId) == 0) return;
  if (_inbox) std::erase_if(*_inbox, [&](const CircleListItem& row) { return row.id == circleId; });
  save();
}

void CircleCache::clear() {
  // Memory is emptied before the preference is touched, so a storage failure cannot keep the old
  // rows visible.
  _owner.reset();
  _inbox.reset();
  _chats.clear();
  _lastStamp = 0;
  try {
    if (auto prefs = AppStorage::prefs()) prefs->remove(kKey);
  } catch (const std::exception&) {
  }
}

// Written under the owner, never under whoever is signed in now.
void CircleCache::save() const {
  Json stored = {{"user", _owner ? Json(*_owner) : Json(nullptr)}};
  // Left out when there is no inbox, so that loading gives none again and not an empty list, which
  // would mean a viewer with no circles.
  if (_inbox) {
    Json rows = Json::array();
    for (const CircleListItem& row : *_inbox) rows.push_back(row.toJson());
    stored["inbox"] = std::move(rows);
  }
  Json chats = Json::object();
  for (const auto& [id, chat] : _chats) {
    Json items = Json::array();
    for (const CircleMessage& m : chat.items) items.push_back(m.toJson());
    chats[std::to_string(id)] = {{"items", std::move(items)}, {"at", chat.at}};
  }
  stored["chats"] = std::move(chats);
  // A failed write is only logged: memory stays current and the next save writes everything again.
  try {
    if (auto prefs = AppStorage::prefs()) prefs->setString(kKey, base::dumpJson(stored));
  } catch (const std::exception& e) {
    base::debugLog("circles", std::string("the circles were not saved: ") + e.what());
  }
}

}  // namespace bl
