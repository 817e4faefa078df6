#pragma once
// The service calls of playing on a TV, all under "/api/cast", and the TV's
// event stream. Each call makes a single attempt; retrying is the caller's.
//
//   CastDevices list = co_await CastApi::devices();
//   std::int64_t seq = co_await CastApi::command(id, CastPress{"pause"});

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/async/task.h"
#include "base/json/json.h"
#include "features/cast/data/cast_models.h"

namespace bl {

struct CastEvent {
  std::string name;
  base::Json data;
};

// An open event stream of one TV: next() answers none at its end and throws
// when it breaks; cancel() ends it.
class CastEventSource {
 public:
  virtual ~CastEventSource() = default;
  virtual base::Task<std::optional<CastEvent>> next() = 0;
  virtual void cancel() = 0;
};

class CastApi {
 public:
  static base::Task<CastDevices> devices();
  // Opens the stream: an answer other than 200 fails with "cast events <status>".
  static base::Task<std::unique_ptr<CastEventSource>> events(std::string deviceId);
  // The command's sequence number; an answer without a numeric "seq" fails
  // with "The TV did not take that.".
  static base::Task<std::int64_t> command(std::string deviceId, CastCommand command);
  static base::Task<> release(std::string deviceId);
  static base::Task<std::optional<std::string>> poster(std::int64_t contentId);

  static std::string devicePath(const std::string& deviceId, const std::string& action);
};

}  // namespace bl
