#pragma once
// The service's watch-progress routes on the fake service: the list a test
// sets, writes and removals answered with a result, and scripted failures.
//
//   fake::ProgressRoutes progress(svc);
//   progress.list({{{"contentId", 7}, {"position", 60}, ...}});
//   progress.writesAnswer({503, 503});      // two failures, then "saved"
//   ... progress.writes().at(0).json()["position"]

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testing/fake_service/fake_service.h"

namespace bl::fake {

class ProgressRoutes {
 public:
  static constexpr const char* kList = "/svc/api/watch-progress";

  // Serves an empty list and answers every write "saved".
  explicit ProgressRoutes(FakeService& svc);

  // GET of the list answers these items.
  void list(nlohmann::json items);
  // POSTs answer these statuses in turn, then `result` from then on.
  void writesAnswer(std::vector<int> statuses, std::string result = "saved");
  // DELETEs answer these statuses in turn, then 200.
  void removalsAnswer(std::vector<int> statuses);
  // GET of a title's watched episodes answers these rows; PUTs answer `status`.
  void watched(long long contentId, nlohmann::json rows);
  void watchedWritesAnswer(int status);

  std::vector<RecordedRequest> writes() const { return _svc.requests("POST", kList); }
  // Removals of every title, in order.
  std::vector<RecordedRequest> removals() const;
  std::vector<RecordedRequest> reads() const { return _svc.requests("GET", kList); }

 private:
  FakeService& _svc;
};

}  // namespace bl::fake
