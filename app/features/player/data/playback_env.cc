/*
 * Gives the playback data layer its outside parts through one process-wide PlaybackEnv. The
 * accessors for preferences, the support folder and HTTP look at their slot on each call and fall
 * back to the app's own part when it is empty, so filling or resetting a slot affects later calls
 * but not objects already handed out.
 */
#include "features/player/data/playback_env.h"

#include "core/edition.h"
#include "core/storage/app_storage.h"
#include "platform/http/http_client.h"

namespace bl {

PlaybackEnv& playbackEnv() {
  static auto* env = new PlaybackEnv();  // never destroyed: slots may be emptied by statics at exit
  return *env;
}

void resetPlaybackEnv() {
  PlaybackEnv& env = playbackEnv();
  for (base::SlotBase* slot :
       std::initializer_list<base::SlotBase*>{&env.prefs, &env.httpFor, &env.qoeFault, &env.supportDir, &env.freshLink,
                                              &env.networkMetered, &env.localeLanguage})
    slot->reset();
}

base::Task<std::shared_ptr<PrefsStore>> openPrefs() {
  auto& env = playbackEnv();
  if (!env.prefs) co_return AppStorage::prefs();
  try {
    // Awaited inside the try so that a failure while the task runs also becomes nullptr, which
    // callers must check for.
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
  // Uses the client member across the wait, so this object must outlive the task. The idle limit
  // is fixed at construction, and the one passed here is ignored.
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

}  // namespace bl
