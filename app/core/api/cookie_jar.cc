/*
 * Keeps the service's cookies in memory by name, builds the request header from them and mirrors
 * them as one JSON record in the keyring. load() fills the jar, turning to the old preference
 * entry when the keyring holds nothing. store() and adopt() change it and call save(), while
 * clear() empties it at once. Keyring writes and removals go through _queue, and _eraseEpoch keeps
 * a save that was waiting there from writing after a clear. _generation goes up on a new session
 * token, an adopted cookie or a clear.
 */
#include "core/api/cookie_jar.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "base/async/event.h"
#include "base/json/json.h"
#include "base/log/log.h"
#include "core/storage/app_storage.h"
#include "platform/keyring/keyring.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace {

std::int64_t nowMs() { return g_get_real_time() / 1000; }

// Compares the end of the name only, so a prefixed name such as "x.session_token" counts too.
bool isSessionToken(std::string_view name) {
  constexpr std::string_view kSuffix = "session_token";
  return name.size() >= kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix;
}

struct Parsed {
  std::string name, value;
  std::optional<std::int64_t> expiresMs;
};

// libsoup reads Set-Cookie (attributes, Max-Age as an expiry from now).
std::optional<Parsed> parseSetCookie(const std::string& header) {
  // The expiry is turned from seconds into milliseconds. Domain, path and flags are dropped, so
  // cookies are told apart by name alone, and one without an expiry does not lapse.
  SoupCookie* c = soup_cookie_parse(header.c_str(), nullptr);
  if (!c) return std::nullopt;
  Parsed p{soup_cookie_get_name(c), soup_cookie_get_value(c), std::nullopt};
  if (GDateTime* exp = soup_cookie_get_expires(c)) p.expiresMs = g_date_time_to_unix(exp) * 1000;
  soup_cookie_free(c);
  return p;
}

// A name and value that the cookie header can carry as they are.
bool acceptable(const std::string& name, const std::string& value) {
  if (name.empty()) return false;
  // Parses the pair as a header and compares: a value "a;b" comes back as "a" and is refused.
  auto parsed = parseSetCookie(name + "=" + value);
  return parsed && parsed->name == name && parsed->value == value;
}

std::string stripped(const std::string& value) {
  std::string out;
  for (unsigned char ch : value) {
    if (ch <= 0x1F || ch == 0x7F || ch == ';' || ch == ',') continue;
    out += char(ch);
  }
  return out;
}

CookieJar* g_jar = nullptr;

}  // namespace

// Shared by the save that waits in the queue and by callers that join it. result must be set
// before done, since waiters read it as soon as they wake.
struct PendingSave {
  base::Event done;
  bool result = false;
};

CookieJar& CookieJar::instance() {
  if (!g_jar) g_jar = new CookieJar();
  return *g_jar;
}

void CookieJar::resetForTest() {
  CookieJar* old = std::exchange(g_jar, nullptr);
  if (!old) return;
  // Keyring writes still queued end against the jar they started on; it goes after them, on a
  // later turn of the loop, once their frames are gone too.
  base::spawn(base::launch([old]() -> base::Task<void> {
    co_await old->idle();
    g_idle_add(
        +[](gpointer jar) -> gboolean {
          delete static_cast<CookieJar*>(jar);
          return G_SOURCE_REMOVE;
        },
        old);
  }));
}

void CookieJar::dropExpired() {
  const std::int64_t now = nowMs();
  std::erase_if(_cookies, [&](const auto& c) { return c.second.expiresMs && *c.second.expiresMs < now; });
}

// Replaces in place, so a name is held once and keeps its position in the header. The caller has
// to save.
void CookieJar::put(std::string name, Entry e) {
  for (auto& c : _cookies) {
    if (c.first == name) {
      c.second = std::move(e);
      return;
    }
  }
  _cookies.emplace_back(std::move(name), std::move(e));
}

std::optional<std::string> CookieJar::header() {
  dropExpired();
  if (_cookies.empty()) return std::nullopt;
  std::string out;
  for (const auto& [name, e] : _cookies) {
    if (!out.empty()) out += "; ";
    out += name + "=" + e.value;
  }
  return out;
}

std::optional<std::string> CookieJar::sessionToken() {
  dropExpired();
  std::string out;
  for (const auto& [name, e] : _cookies) {
    if (!isSessionToken(name)) continue;
    if (!out.empty()) out += "; ";
    out += name + "=" + e.value;
  }
  if (out.empty()) return std::nullopt;
  return out;
}

void CookieJar::store(const std::vector<std::string>& setCookieHeaders) {
  bool changed = false;
  const std::int64_t now = nowMs();
  for (const auto& h : setCookieHeaders) {
    auto p = parseSetCookie(h);
    if (!p || p->name.empty()) continue;
    auto held = std::find_if(_cookies.begin(), _cookies.end(), [&](const auto& c) { return c.first == p->name; });
    // An expiry that has passed or an empty value is treated as a deletion, so a held cookie of
    // that name goes and nothing is stored.
    if ((p->expiresMs && *p->expiresMs <= now) || p->value.empty()) {
      if (held != _cookies.end()) {
        _cookies.erase(held);
        changed = true;
      }
      continue;
    }
    // Must run before put(), which would overwrite the value compared here. The same token sent
    // again leaves the generation alone.
    if (isSessionToken(p->name) && (held == _cookies.end() || held->second.value != p->value)) ++_generation;
    put(p->name, {p->value, p->expiresMs});
    changed = true;
  }
  if (changed) base::spawn(save());
}

base::Task<bool> CookieJar::adopt(std::string name, std::string value) {
  if (name.empty() || value.empty()) co_return false;
  if (!acceptable(name, value)) {
    // Second try with control characters, ";" and "," taken out; the cookie is refused when
    // nothing is left or it still does not parse back the same.
    std::string clean = stripped(value);
    if (clean.empty() || !acceptable(name, clean)) {
      base::debugLog("cookies", "refused an adopted cookie: malformed cookie " + name);
      co_return false;
    }
    value = clean;
  }
  put(std::move(name), {std::move(value), std::nullopt});
  ++_generation;
  co_await save();
  co_return true;
}

base::Task<void> CookieJar::clear() {
  _cookies.clear();
  ++_generation;
  // A queued save with the old epoch now skips its write, and dropping _pendingSave makes a later
  // save queue its own job behind the erase instead of joining the skipped one.
  ++_eraseEpoch;
  _pendingSave.reset();
  auto job = [this]() -> base::Task<void> { co_await erase(); };
  auto queued = _queue.run(std::move(job));
  co_await queued;
}

base::Task<void> CookieJar::erase() {
  if (auto ring = platform::findKeyring()) {
    try {
      auto removal = ring->remove(kEntry);
      co_await removal;
    } catch (const std::exception&) {
    }
  }
  // Without this, the next load would find the keyring empty and migrate the old cookies back in.
  if (auto prefs = AppStorage::prefs()) prefs->remove(kLegacyPreference);
}

base::Task<bool> CookieJar::save() {
  // Changes made while a save waits in the queue end in that one write.
  if (_pendingSave) {
    auto pending = _pendingSave;
    co_await pending->done.wait();
    co_return pending->result;
  }
  auto pending = std::make_shared<PendingSave>();
  const std::int64_t epoch = _eraseEpoch;
  _pendingSave = pending;
  auto job = [this, pending, epoch]() -> base::Task<bool> {
    // From here on a change needs a new save, because persist() takes its snapshot of the jar now.
    // The comparison leaves alone a newer save that was set after a clear.
    if (_pendingSave == pending) _pendingSave.reset();
    bool ok = false;
    if (_eraseEpoch == epoch) ok = co_await persist();
    pending->result = ok;
    pending->done.set();
    co_return ok;
  };
  auto queued = _queue.run(std::move(job));
  co_return co_await queued;
}

std::string CookieJar::record() const {
  base::Json rec = base::Json::object();
  for (const auto& [name, e] : _cookies) {
    base::Json c = {{"value", e.value}};
    if (e.expiresMs) c["expires"] = *e.expiresMs;
    rec[name] = std::move(c);
  }
  return base::dumpJson(rec);
}

base::Task<bool> CookieJar::persist() {
  auto ring = platform::findKeyring();
  if (!ring) {
    base::debugLog("cookies", "secure write failed: no keyring");
    co_return false;
  }
  try {
    auto write = ring->write(kEntry, record());
    co_await write;
    co_return true;
  } catch (const std::exception& e) {
    base::debugLog("cookies", std::string("secure write failed: ") + e.what());
    co_return false;
  }
}

// Entries are gathered first and put into the jar only when all have passed; one malformed entry
// empties the jar and returns false. A text that is JSON but no object changes nothing and returns
// true.
bool CookieJar::readInto(std::string_view text) {
  auto j = base::parseJson(text);
  if (!j) {
    _cookies.clear();
    return false;
  }
  if (!j->is_object()) return true;
  std::vector<std::pair<std::string, Entry>> read;
  for (auto it = j->begin(); it != j->end(); ++it) {
    const std::string& name = it.key();
    const base::Json& v = it.value();
    Entry e;
    if (v.is_string()) {
      e.value = v.get<std::string>();
    } else if (v.is_object()) {
      const base::Json* value = base::member(v, "value");
      const base::Json* expires = base::member(v, "expires");
      if ((value && !value->is_string()) || (expires && !expires->is_number_integer())) {
        _cookies.clear();
        return false;
      }
      if (value) e.value = value->get<std::string>();
      if (expires) e.expiresMs = expires->get<std::int64_t>();
    } else {
      continue;
    }
    if (!acceptable(name, e.value) && !e.value.empty()) {
      _cookies.clear();
      return false;
    }
    read.emplace_back(name, std::move(e));
  }
  for (auto& [n, e] : read) put(n, std::move(e));
  return true;
}

// Only a keyring that was read and held nothing leads to the migration; a failed read empties the
// jar and leaves the old preference alone.
base::Task<void> CookieJar::load() {
  auto ring = platform::findKeyring();
  std::optional<std::string> text;
  try {
    if (!ring) throw platform::KeyringError("no keyring");
    auto read = ring->read(kEntry);
    text = co_await read;
  } catch (const std::exception& e) {
    base::debugLog("cookies", std::string("secure read failed: ") + e.what());
    _cookies.clear();
    co_return;
  }
  if (text) {
    readInto(*text);
    dropExpired();
    co_return;
  }
  co_await migrateFromPreferences();
}

base::Task<void> CookieJar::migrateFromPreferences() {
  try {
    auto prefs = AppStorage::prefs();
    if (!prefs) co_return;
    auto old = prefs->getString(kLegacyPreference);
    if (!old) co_return;
    readInto(*old);
    const bool saved = co_await save();
    // Removed only after the keyring write succeeded, so a missing keyring keeps the old copy for
    // a later load.
    if (saved) prefs->remove(kLegacyPreference);
    base::debugLog("cookies", "migrated " + std::to_string(_cookies.size()) + " to the keystore");
  } catch (const std::exception& e) {
    base::debugLog("cookies", std::string("migration failed: ") + e.what());
  }
}

}  // namespace bl
