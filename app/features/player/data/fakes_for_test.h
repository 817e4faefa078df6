/*
 * Lets player tests run without a network or the user's own preferences. FakeService records each
 * request, waits if a delay is set, then answers through a handler the test can replace. ScopedEnv
 * plugs that service, a store in a temporary folder and a fixed language into the shared playback
 * environment, and resets it at the end of its scope. That environment is global, so two ScopedEnv
 * objects must not overlap.
 */
#pragma once
// Test stand-ins for the preferences store and the service calls.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/async/clock.h"
#include "core/edition.h"
#include "features/player/data/playback_env.h"

namespace bl::testing {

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
    // Until a test sets its own handler, a request fails with 404, so an unexpected call shows up.
    throw ServiceCallError("no route", 404);
  };
  std::function<std::optional<std::string>(const Call&)> onText = [](const Call&) -> std::optional<std::string> {
    throw ServiceCallError("no route", 404);
  };
  std::int64_t delayMs = 0;  // on the installed clock

  base::Task<base::Json> getJson(std::string path, QueryList query, bool retry) override {
    calls.push_back({"GET", path, query, nullptr, retry});
    // The call is copied because another request made during the delay can grow the vector and
    // move its elements.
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
// The preferences are a real store on a fresh file.
struct ScopedEnv {
  // Members are initialised in this order: the store needs the folder, and prefs refers to the
  // store.
  std::string folder = makeFolder();
  std::shared_ptr<PrefsStore> store = PrefsStore::open(folder + "/preferences.json");
  PrefsStore& prefs = *store;
  FakeService service;
  bool storeAvailable = true;
  base::Subscriptions fills;
  ScopedEnv() {
    resetPlaybackEnv();
    AppEdition::amharic = false;
    auto& env = playbackEnv();
    // The lambda reads storeAvailable on each request, so a test can take the store away midway.
    fills += env.prefs.fill(
        [this]() -> base::Task<std::shared_ptr<PrefsStore>> { co_return storeAvailable ? store : nullptr; });
    env.service = &service;
    fills += env.localeLanguage.fill([] { return std::string("en"); });
  }
  ~ScopedEnv() {
    resetPlaybackEnv();
    AppEdition::amharic = false;
    // The stores are closed before their folder is deleted.
    PrefsStore::closeAll();
    std::string cmd = "rm -rf '" + folder + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  static std::string makeFolder() {
    char* dir = g_dir_make_tmp("playback-XXXXXX", nullptr);
    std::string out(dir);
    g_free(dir);
    return out;
  }
};

}  // namespace bl::testing
