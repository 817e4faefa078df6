#include "features/amharic/data/am_promo.h"

#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/api/iso_time.h"

namespace bl {

// Asked before the Premium screen opens: one try, so a slow service never holds the screen back.
base::Task<std::int64_t> fetchAmPromoDays(std::string device) {
  try {
    auto call = api().getJson("/api/am/promo", {.fresh = true, .query = QueryMap{{"device", device}}, .retry = false});
    Decoded answer = co_await call;
    if (!answer || !answer->is_object()) co_return 0;
    co_return std::max<std::int64_t>(0, apiIntAt(*answer, "days").value_or(0));
  } catch (...) {
    co_return 0;
  }
}

base::Task<std::optional<std::int64_t>> claimAmPromo(std::string device) {
  auto call = api().postJson("/api/am/promo/claim", base::Json{{"device", device}}, false);
  Decoded answer = co_await call;
  if (!answer || !answer->is_object()) co_return std::nullopt;
  const auto at = base::readString(*answer, "expiresAt");
  co_return at ? parseIsoMs(*at) : std::nullopt;
}

}  // namespace bl
