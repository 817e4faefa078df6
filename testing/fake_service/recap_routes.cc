/*
 * Answers a party's recap by the code in the request path, from a copy of the recaps that the
 * handler holds.
 */
#include "testing/fake_service/recap_routes.h"

#include <string>

namespace bl::fake {

void installRecapRoutes(FakeService& svc, const nlohmann::json& recaps) {
  svc.on("GET", "/svc/api/watch-party/*/recap").handle([recaps](const RecordedRequest& r) {
    const std::string prefix = "/svc/api/watch-party/";
    const std::string rest = r.path.substr(prefix.size());
    // "/svc/api/watch-party/K7Q2/recap" leaves "K7Q2/recap" above, which the slash cuts to "K7Q2".
    const std::string code = rest.substr(0, rest.find('/'));
    Answer a;
    a.headers.emplace_back("content-type", "application/json");
    const auto found = recaps.find(code);
    if (found == recaps.end()) {
      a.status = 404;
      a.body = R"({"error":"No recap for that party."})";
      return a;
    }
    a.body = nlohmann::json{{"recap", *found}}.dump();
    return a;
  });
}

}  // namespace bl::fake
