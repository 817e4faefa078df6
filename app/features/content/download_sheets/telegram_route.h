#pragma once
// Opening a file's or a season's Telegram link from the download sheets: one
// opening at a time, the same link at most once in 1.5 s, only "https:" and
// "tg:" links, and the tap remembered in the viewer's Telegram history. A
// Premium viewer without a linked Telegram is asked once a run to link it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/async/alive.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "core/links.h"
#include "features/download/telegram_downloads.h"

namespace ui {
class Context;
}

namespace bl {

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
  // A Telegram history row's link: short-link hosts rewritten, opened outside a sheet.
  static base::Task<> takeFromHistory(ui::Context& cx, base::AliveGuard alive, std::string link);
  // Opens a link; replaceable in tests.
  static std::function<base::Task<LinkOutcome>(std::string link)>& launcher();
  static void resetForTest();
};

}  // namespace bl
