#pragma once
// What the playback data layer needs from the rest of the app, behind small
// interfaces: the preferences store, plain HTTP GETs of outside addresses, the
// edition switch, text lookup and quality faults. Service calls go through
// api() (tests point it at testing/fake_service). Empty slots take the app's
// own parts.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "base/observe/slot.h"
#include "core/i18n/tr.h"
#include "platform/prefs/prefs.h"

namespace bl {

// The preferences store (platform/prefs): reads are immediate, writes are coalesced.
using PrefsStore = platform::Prefs;

struct HttpReply {
  int status = 0;
  std::string body;
};

struct HttpLimits {
  std::int64_t connectMs = 0;  // 0: no limit
  std::int64_t headMs = 0;
  std::int64_t idleMs = 0;  // how long a kept-alive connection may stay unused (the client's)
};

// Plain HTTP for outside addresses (stream side files, the episode-title API).
// A failure to get any answer raises std::runtime_error.
class PlainHttp {
 public:
  virtual ~PlainHttp() = default;
  virtual base::Task<HttpReply> get(std::string url, std::vector<std::pair<std::string, std::string>> headers,
                                    HttpLimits limits) = 0;
};

// Every slot left empty takes the app's own part (AppStorage, platform/http);
// tests fill them with stand-ins.
struct PlaybackEnv {
  // Answers the preferences store, or nullptr when the platform refuses it.
  base::Slot<base::Task<std::shared_ptr<PrefsStore>>()> prefs{"PlaybackEnv.prefs", base::testSeam()};
  // The stream side files' client (8 s connect, 15 s head) and the episode-title API's.
  base::Slot<std::shared_ptr<PlainHttp>(HttpLimits)> httpFor{"PlaybackEnv.httpFor", base::testSeam()};
  base::Slot<void(std::string code, std::string area, std::string detail)> qoeFault{"PlaybackEnv.qoeFault",
                                                                                    base::testSeam()};
  // The application-support subfolder (created), or none.
  base::Slot<base::Task<std::optional<std::string>>(std::string)> supportDir{"PlaybackEnv.supportDir",
                                                                             base::testSeam()};
  // Swaps an older signature of a stream link for the newest one known.
  base::Slot<std::string(const std::string&)> freshLink{"PlaybackEnv.freshLink", base::testSeam()};
  // Whether the network is metered; none or an empty slot when unknown.
  base::Slot<base::Task<std::optional<bool>>()> networkMetered{"PlaybackEnv.networkMetered", base::testSeam()};
  // Language code of the system locale, such as "fr".
  base::Slot<std::string()> localeLanguage{"PlaybackEnv.localeLanguage", base::testSeam()};
};

PlaybackEnv& playbackEnv();
// Restores every slot to empty (tests).
void resetPlaybackEnv();

base::Task<std::shared_ptr<PrefsStore>> openPrefs();
base::Task<std::optional<std::string>> supportFolder(std::string name);
bool amharicEdition();
std::shared_ptr<PlainHttp> httpClientFor(HttpLimits limits);

}  // namespace bl
