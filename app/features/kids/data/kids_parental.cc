/*
 * Turns one stored JSON text into the parental settings held by a lazily built instance. load()
 * fetches the text, read() takes over the PIN, then the rules, then autoplay, and listeners are
 * notified whatever came of it. A value of a wrong kind ends the read there, so settings later in
 * that order keep what they had.
 */
#include "features/kids/data/kids_parental.h"

#include <functional>
#include <memory>

#include "base/json/json.h"
#include "core/storage/app_storage.h"
#include "platform/prefs/prefs.h"

namespace bl {

using base::Json;

namespace {

std::unique_ptr<KidsParental>& slot() {
  static std::unique_ptr<KidsParental> p;
  return p;
}

// Stops the read at the first value of a wrong kind; what was taken stays.
struct WrongKind {};

// An absent key and an explicit null both give nullptr, so callers treat them alike. The result
// points into j and must not outlive it.
const Json* member(const Json& j, const char* key) {
  auto it = j.find(key);
  return it == j.end() || it->is_null() ? nullptr : &*it;
}

}  // namespace

std::string toString(KidsLevel level) { return level == KidsLevel::all ? "KidsLevel.all" : "KidsLevel.younger"; }

KidsLevel kidsLevelNamed(std::string_view name) { return name == "younger" ? KidsLevel::younger : KidsLevel::all; }

std::string kidsLevelLabel(KidsLevel level) { return level == KidsLevel::all ? "All kids" : "Younger kids"; }

std::string kidsLevelDescription(KidsLevel level) {
  return level == KidsLevel::all ? "Up to 12. Everything in Kids."
                                 : "Up to 9. Leaves out the shows and films made for older children.";
}

std::size_t KidsRules::hash() const {
  // Sums are order-free, and the sets are ordered anyway.
  std::size_t h = std::hash<int>()(static_cast<int>(level));
  std::size_t hs = 0, bs = 0;
  for (const auto& t : hidden) hs += std::hash<std::string>()(t);
  for (auto n : blocked) bs += std::hash<std::int64_t>()(n);
  return h ^ (hs * 31) ^ (bs * 131);
}

KidsParental& KidsParental::instance() {
  if (!slot()) slot().reset(new KidsParental());
  return *slot();
}

void KidsParental::resetForTest() { slot().reset(); }

void KidsParental::read(const std::string& text) {
  const Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return;
  try {
    const Json* salt = member(j, "pinSalt");
    const Json* hash = member(j, "pinHash");
    // Salt and hash are taken only as a pair and only with a non-empty hash; otherwise the PIN
    // fields stay as they were.
    if (salt && hash && salt->is_string() && hash->is_string() && !hash->get<std::string>().empty()) {
      _pinSalt = salt->get<std::string>();
      _pinHash = hash->get<std::string>();
    }
    // Gathered in a local and moved over once level, hidden and blocked have all passed, so a
    // wrong kind among them never leaves _rules half replaced.
    KidsRules rules;
    if (const Json* level = member(j, "level")) {
      if (!level->is_string()) throw WrongKind{};
      rules.level = kidsLevelNamed(level->get<std::string>());
    }
    if (const Json* hidden = member(j, "hidden")) {
      if (!hidden->is_array()) throw WrongKind{};
      for (const Json& h : *hidden)
        if (h.is_string()) rules.hidden.insert(h.get<std::string>());
    }
    if (const Json* blocked = member(j, "blocked")) {
      if (!blocked->is_array()) throw WrongKind{};
      // A fraction is cut off, so 42.0 is stored as 42; entries that are not numbers are skipped
      // without ending the read.
      for (const Json& b : *blocked)
        if (b.is_number_integer()) rules.blocked.insert(b.get<std::int64_t>());
        else if (b.is_number()) rules.blocked.insert(static_cast<std::int64_t>(b.get<double>()));
    }
    _rules = std::move(rules);
    const Json* autoplay = member(j, "autoplay");
    if (autoplay && !autoplay->is_boolean()) throw WrongKind{};
    // A missing autoplay means true, not the previous value.
    _autoplay = autoplay ? autoplay->get<bool>() : true;
  } catch (const WrongKind&) {
  }
}

base::Task<> KidsParental::load() {
  if (auto prefs = AppStorage::prefs())
    if (auto text = prefs->getString(kKey)) read(*text);
  notify();
  co_return;
}

}  // namespace bl
