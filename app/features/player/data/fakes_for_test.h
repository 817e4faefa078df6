#pragma once
// Test stand-ins for the preferences store and the service calls.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "base/async/clock.h"
#include "features/player/data/playback_env.h"

namespace bl::testing {

class FakePrefs : public PrefsStore {
 public:
  using V = std::variant<std::string, double, bool>;
  std::map<std::string, V, std::less<>> values;

  std::optional<std::string> getString(std::string_view key) const override { return get<std::string>(key); }
  std::optional<double> getDouble(std::string_view key) const override { return get<double>(key); }
  std::optional<bool> getBool(std::string_view key) const override { return get<bool>(key); }
  bool containsKey(std::string_view key) const override { return values.find(key) != values.end(); }
  bool setString(std::string_view key, std::string_view v) override { return put(key, std::string(v)); }
  bool setDouble(std::string_view key, double v) override { return put(key, v); }
  bool setBool(std::string_view key, bool v) override { return put(key, v); }
  bool remove(std::string_view key) override {
    auto it = values.find(key);
    if (it == values.end()) return false;
    values.erase(it);
    return true;
  }
  int writes = 0;

 private:
  template <typename T>
  std::optional<T> get(std::string_view key) const {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    if (auto* v = std::get_if<T>(&it->second)) return *v;
    return std::nullopt;
  }
  bool put(std::string_view key, V v) {
    ++writes;
    values[std::string(key)] = std::move(v);
    return true;
  }
};

// Records every call; answers come from a handler per call.
class FakeService : public ServiceCalls {
 public:
  struct Call {
    std::string method;
    std::string path;
    QueryList query;
    base::Json body;
    bool retry = true;
  };
  std::vector<Call> calls;
  // Answers a call (or throws ServiceCallError).
  std::function<base::Json(const Call&)> onJson = [](const Call&) -> base::Json {
    throw ServiceCallError("no route", 404);
  };
  std::function<std::optional<std::string>(const Call&)> onText = [](const Call&) -> std::optional<std::string> {
    throw ServiceCallError("no route", 404);
  };
  std::int64_t delayMs = 0;  // on the installed clock

  base::Task<base::Json> getJson(std::string path, QueryList query, bool retry) override {
    calls.push_back({"GET", path, query, nullptr, retry});
    Call c = calls.back();
    if (delayMs) co_await base::delay(delayMs);
    co_return onJson(c);
  }
  base::Task<std::optional<std::string>> getText(std::string path, QueryList query) override {
    calls.push_back({"GET", path, query, nullptr, true});
    Call c = calls.back();
    if (delayMs) co_await base::delay(delayMs);
    co_return onText(c);
  }
  base::Task<base::Json> putJson(std::string path, base::Json body) override {
    calls.push_back({"PUT", path, {}, body, true});
    Call c = calls.back();
    if (delayMs) co_await base::delay(delayMs);
    co_return onJson(c);
  }
  std::vector<Call> callsTo(std::string_view method) const {
    std::vector<Call> out;
    for (const auto& c : calls) {
      if (c.method == method) out.push_back(c);
    }
    return out;
  }
};

// Installs the fakes in the playback environment for one test.
struct ScopedEnv {
  FakePrefs prefs;
  FakeService service;
  bool storeAvailable = true;
  ScopedEnv() {
    resetPlaybackEnv();
    auto& env = playbackEnv();
    env.prefs = [this]() -> base::Task<PrefsStore*> { co_return storeAvailable ? &prefs : nullptr; };
    env.service = &service;
    env.localeLanguage = [] { return std::string("en"); };
  }
  ~ScopedEnv() { resetPlaybackEnv(); }
};

}  // namespace bl::testing
