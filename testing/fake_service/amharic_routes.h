#pragma once
// The Amharic-translation edition on the fake service, from the "amharic" section
// of a fixtures folder's state.json (titles by their ids in the "collection"):
//
//   {"catalog": {"101": "full", "201": "season"},
//    "home": {"all": {"hero": [101], "rows": [{"id": "am-new", "title": "...", "style": "poster", "items": [101]}]}},
//    "browse": {"all": {"rows": [...]}}, "promoDays": 7, "payerPhone": "0911223344"}
//
// The statistics are taken and dropped. The free days are granted once a device;
// a second claim of that device is refused with 409 "trial_used". A phone check
// asks for the payer's phone; the "payerPhone" credits the order, any other
// number has not paid.

#include <functional>

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

void installAmharicRoutes(FakeService& svc, const nlohmann::json& amharic, const nlohmann::json& titles);

}  // namespace bl::fake
