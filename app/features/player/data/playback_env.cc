#include "features/player/data/playback_env.h"

#include <cstdlib>

#include "core/api/api_client.h"
#include "core/edition.h"
#include "core/storage/app_storage.h"
#include "platform/http/http_client.h"

namespace bl {

namespace {

ServiceFailure failureOf(ApiFailure f) {
  switch (f) {
    case ApiFailure::none:
      return ServiceFailure::none;
    case ApiFailure::offline:
      return ServiceFailure::offline;
    case ApiFailure::timeout:
      return ServiceFailure::timeout;
    case ApiFailure::tls:
      return ServiceFailure::tls;
    case ApiFailure::malformed:
      return ServiceFailure::malformed;
    case ApiFailure::server:
      return ServiceFailure::server;
    case ApiFailure::unknown:
      return ServiceFailure::unknown;
  }
  return ServiceFailure::unknown;
}

// The service client behind the player data's calls.
class ApiServiceCalls final : public ServiceCalls {
 public:
  base::Task<base::Json> getJson(std::string path, QueryList query, bool retry) override {
    try {
      auto call = api().getJson(std::move(path), {.query = std::move(query), .retry = retry});
      Decoded d = co_await call;
      co_return d.value_or(base::Json());
    } catch (const ApiException& e) {
      throw ServiceCallError(e.message(), e.status(), failureOf(e.failure()));
    }
  }
  base::Task<std::optional<std::string>> getText(std::string path, QueryList query) override {
    try {
      auto call = api().getText(std::move(path), std::move(query));
      co_return co_await call;
    } catch (const ApiException& e) {
      throw ServiceCallError(e.message(), e.status(), failureOf(e.failure()));
    }
  }
  base::Task<base::Json> putJson(std::string path, base::Json body) override {
    try {
      auto call = api().putJson(std::move(path), std::move(body));
      Decoded d = co_await call;
      co_return d.value_or(base::Json());
    } catch (const ApiException& e) {
      throw ServiceCallError(e.message(), e.status(), failureOf(e.failure()));
    }
  }
};

ServiceCalls* defaultService() {
  static ApiServiceCalls service;
  return &service;
}

}  // namespace

PlaybackEnv& playbackEnv() {
  static PlaybackEnv* env = [] {
    auto* made = new PlaybackEnv();
    made->service = defaultService();
    return made;
  }();
  return *env;
}

void resetPlaybackEnv() {
  PlaybackEnv& env = playbackEnv();
  env.service = defaultService();
  for (base::SlotBase* slot :
       std::initializer_list<base::SlotBase*>{&env.prefs, &env.httpFor, &env.qoeFault, &env.supportDir, &env.freshLink,
                                              &env.networkMetered, &env.localeLanguage})
    slot->reset();
}

base::Task<std::shared_ptr<PrefsStore>> openPrefs() {
  auto& env = playbackEnv();
  if (!env.prefs) co_return AppStorage::prefs();
  try {
    co_return co_await env.prefs();
  } catch (...) {
    co_return nullptr;
  }
}

base::Task<std::optional<std::string>> supportFolder(std::string name) {
  auto& env = playbackEnv();
  if (env.supportDir) co_return co_await env.supportDir(std::move(name));
  auto dir = AppStorage::supportDir(name);
  if (!dir) co_return std::nullopt;
  co_return dir->string();
}

bool amharicEdition() { return AppEdition::amharic; }

namespace {

// Plain GETs over the platform's HTTP client.
class PlatformHttp : public PlainHttp {
 public:
  explicit PlatformHttp(HttpLimits limits)
      : _client(platform::ClientOptions{.userAgent = {},
                                        .idleTimeoutMs = limits.idleMs,
                                        .limits = {.connectMs = limits.connectMs, .headMs = limits.headMs}}) {}
  base::Task<HttpReply> get(std::string url, std::vector<std::pair<std::string, std::string>> headers,
                            HttpLimits limits) override {
    platform::Request request;
    request.url = std::move(url);
    request.headers = std::move(headers);
    request.limits = {.connectMs = limits.connectMs, .headMs = limits.headMs};
    platform::FullResponse full = co_await _client.fetch(std::move(request));
    co_return HttpReply{full.status, std::move(full.body)};
  }

 private:
  platform::HttpClient _client;
};

}  // namespace

std::shared_ptr<PlainHttp> httpClientFor(HttpLimits limits) {
  auto& env = playbackEnv();
  if (env.httpFor) return env.httpFor(limits);
  return std::make_shared<PlatformHttp>(limits);
}

std::string tvmazeOrigin() {
  const char* v = std::getenv("BL_TVMAZE_ORIGIN");
  std::string origin = v && *v ? v : "https://api.tvmaze.com";
  while (!origin.empty() && origin.back() == '/') origin.pop_back();
  return origin;
}

}  // namespace bl
