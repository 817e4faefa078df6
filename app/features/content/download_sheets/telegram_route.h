#pragma once
// Opening a file's or a season's Telegram link from the download sheets: one
// opening at a time, the same link at most once in 1.5 s, only "https:" and
// "tg:" links, and the tap remembered in the viewer's Telegram history.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "core/links.h"

namespace ui {
class Context;
}

namespace bl {

// What the viewer's Telegram history keeps of a tap.
struct TelegramTap {
  std::int64_t contentId = 0;
  std::optional<std::int64_t> fileId;
  std::optional<std::string> fileName;
  std::optional<std::string> quality;
  std::optional<std::string> seasonLabel;  // a whole season was taken
};

class TelegramHistory {
 public:
  static constexpr const char* kPath = "/api/me/telegram-downloads";
  // The body that reports a tap.
  static base::Json recordBody(const TelegramTap& tap, const std::string& link);
  // Reports the tap for a signed-in viewer; never fails.
  static base::Task<> record(TelegramTap tap, std::string link);
};

struct TelegramRouteOptions {
  bool inSheet = true;  // the notice outlives the sheet, which closes when the link fails
  std::optional<TelegramTap> tap;
};

class TelegramRoute {
 public:
  static constexpr std::int64_t kRepeatMs = 1500;
  // alive: false once the view of cx has gone.
  static base::Task<> take(ui::Context& cx, base::AliveGuard alive, std::string link,
                           TelegramRouteOptions options = {});
  // Opens a link; replaceable in tests.
  static std::function<base::Task<LinkOutcome>(std::string link)>& launcher();
  static void resetForTest();
};

}  // namespace bl
