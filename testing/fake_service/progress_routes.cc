/*
 * Gives the watch-progress addresses scripted answers on a FakeService and reads back the requests
 * it recorded. The constructor calls the setters to lay down defaults, and a test calls the same
 * setters again to replace them. Nothing links the routes: a POST does not change what the list
 * GET answers.
 */
#include "testing/fake_service/progress_routes.h"

namespace bl::fake {

namespace {
nlohmann::json errorBody(int status) { return {{"error", "HTTP " + std::to_string(status)}}; }
}  // namespace

ProgressRoutes::ProgressRoutes(FakeService& svc) : _svc(svc) {
  list(nlohmann::json::array());
  writesAnswer({});
  removalsAnswer({});
  watchedWritesAnswer(200);
}

void ProgressRoutes::list(nlohmann::json items) { _svc.on("GET", kList).json({{"items", std::move(items)}}); }

void ProgressRoutes::writesAnswer(std::vector<int> statuses, std::string result) {
  Route& route = _svc.on("POST", kList);
  for (int status : statuses) route.status(status).json(errorBody(status)).then();
  route.json({{"result", std::move(result)}});
}

void ProgressRoutes::removalsAnswer(std::vector<int> statuses) {
  Route& route = _svc.on("DELETE", std::string(kList) + "/*");
  for (int status : statuses) route.status(status).json(errorBody(status)).then();
  route.json({{"ok", true}});
}

void ProgressRoutes::watched(long long contentId, nlohmann::json rows) {
  _svc.on("GET", std::string(kList) + "/episodes/" + std::to_string(contentId)).json({{"items", std::move(rows)}});
}

void ProgressRoutes::watchedWritesAnswer(int status) {
  Route& route = _svc.on("PUT", std::string(kList) + "/episodes/*");
  // A status below 300 is not passed on: 204 gets the same ok answer as 200.
  if (status >= 300) {
    route.status(status).json(errorBody(status));
  } else {
    route.json({{"ok", true}});
  }
}

std::vector<RecordedRequest> ProgressRoutes::removals() const {
  std::vector<RecordedRequest> out;
  // The title's id ends the path, so removals are matched by prefix, and the slash leaves out a
  // DELETE of the list itself.
  const std::string prefix = std::string(kList) + "/";
  for (const auto& r : _svc.requests())
    if (r.method == "DELETE" && r.path.rfind(prefix, 0) == 0) out.push_back(r);
  return out;
}

}  // namespace bl::fake
