/*
 * Holds the chosen look and accent in memory and keeps the local store and the account in step
 * with them. Values from a pick, the store or the account all pass through _apply, which filters
 * them and notifies listeners. A pick is then stored and sent; a failed send leaves a flag that
 * makes the next sync push instead of read. The _changes counter lets a sync notice a pick made
 * while it was waiting.
 */
#include "appearance_prefs.h"

#include <memory>

#include "base/json/json.h"
#include "base/log/log.h"
#include "core/api/api_client.h"
#include "core/storage/app_storage.h"
#include "core/theme/app_look.h"
#include "platform/prefs/prefs.h"
#include "ui/idle_work.h"

namespace bl {

namespace {

std::unique_ptr<AppearancePrefs>& slot() {
  static std::unique_ptr<AppearancePrefs> s;
  return s;
}

// A member of the wrong type counts as absent, so _apply leaves that value alone.
std::optional<std::string> textMember(const base::Json& obj, const char* key) {
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

AppearancePrefs& AppearancePrefs::instance() {
  auto& s = slot();
  // The constructor is private, which rules out std::make_unique here.
  if (!s) s.reset(new AppearancePrefs());
  return *s;
}

void AppearancePrefs::resetForTest() {
  // The object is reset in place, without a notification, so existing subscriptions stay attached.
  auto& s = instance();
  s._look = "dark";
  s._accent = "auto";
  s._changes = 0;
}

// Accent comes first here and in _push, but second in _pick. Both are optional strings, so the
// compiler will not catch a swap. Two changes together give one notification.
bool AppearancePrefs::_apply(std::optional<std::string> accent, std::optional<std::string> look) {
  bool changed = false;
  if (look && isLookChoice(*look) && *look != _look) {
    _look = *look;
    changed = true;
  }
  if (accent && isAccentChoice(*accent) && *accent != _accent) {
    _accent = *accent;
    changed = true;
  }
  if (changed) notify();
  return changed;
}

base::Task<void> AppearancePrefs::load() {
  auto prefs = AppStorage::prefs();
  if (!prefs) co_return;
  _apply(prefs->getString(kAccentKey), prefs->getString(kLookKey));
}

base::Task<void> AppearancePrefs::pickLook(std::string look) { return _pick(std::move(look), std::nullopt); }

base::Task<void> AppearancePrefs::pickAccent(std::string accent) { return _pick(std::nullopt, std::move(accent)); }

base::Task<void> AppearancePrefs::_pick(std::optional<std::string> look, std::optional<std::string> accent) {
  if (!_apply(accent, look)) co_return;
  // Counts picks only; values adopted by load or a sync do not count.
  ++_changes;
  // The restyle shows in the frame that follows the tap; storing and sending wait until after it.
  auto afterFrame = ui::IdleWork::turn();
  co_await afterFrame;
  if (auto prefs = AppStorage::prefs()) {
    if (look) prefs->setString(kLookKey, *look);
    if (accent) prefs->setString(kAccentKey, *accent);
  }
  // Not awaited, so a pick's task ends once the value is stored, whether or not it has been sent.
  base::spawn(_push(std::move(accent), std::move(look)));
}

base::Task<bool> AppearancePrefs::_push(std::optional<std::string> accent, std::optional<std::string> look) {
  base::Json body = base::Json::object();
  if (look) body["theme"] = *look;
  if (accent) body["accent"] = *accent;
  try {
    auto put = api().putJson(std::string(kPath), std::move(body));
    co_await put;
    co_return true;
  } catch (...) {
  }
  if (auto prefs = AppStorage::prefs()) prefs->setBool(kPendingKey, true);
  co_return false;
}

base::Task<void> AppearancePrefs::syncFromServer() {
  const std::int64_t noted = _changes;
  auto prefs = AppStorage::prefs();
  if (prefs && prefs->getBool(kPendingKey).value_or(false)) {
    // A change made offline wins over the account: send it, read nothing.
    auto push = _push(_accent, _look);
    const bool sent = co_await push;
    // A pick made during the send may have failed and set the flag for itself, so the flag is
    // removed only if the counter has not moved.
    if (sent && _changes == noted) {
      if (auto p = AppStorage::prefs()) p->remove(kPendingKey);
    }
    co_return;
  }
  Decoded answer;
  try {
    auto get = api().getJson(std::string(kPath));
    answer = co_await get;
  } catch (...) {
    co_return;
  }
  if (_changes != noted) co_return;  // the viewer picked something meanwhile
  if (!answer || !answer->is_object()) co_return;
  auto prefsIt = answer->find("prefs");
  if (prefsIt == answer->end() || !prefsIt->is_object()) co_return;
  if (!_apply(textMember(*prefsIt, "accent"), textMember(*prefsIt, "theme"))) co_return;
  // Both values are written even if one changed, so the store matches memory.
  if (auto p = AppStorage::prefs()) {
    p->setString(kLookKey, _look);
    p->setString(kAccentKey, _accent);
  }
}

}  // namespace bl
