/*
 * Sends the cast requests through the shared API client and turns the replies into cast types.
 * Failures leave as exceptions from the awaited task, so callers need to handle them there. The
 * event stream reuses the party event reader behind the CastEventSource interface.
 */
#include "features/cast/data/cast_api.h"

#include "core/api/api_client.h"
#include "core/api/api_exception.h"
#include "core/api/api_json.h"
#include "core/api/party_events.h"
#include "core/utils/path_segment.h"
#include "features/content/data/content_detail.h"

namespace bl {
namespace {

// Takes over the opened stream and renames each party event to a CastEvent; the end of the stream
// passes through as none.
class LiveEvents final : public CastEventSource {
 public:
  explicit LiveEvents(ApiStream stream) : _events(partyEvents(std::move(stream))) {}
  base::Task<std::optional<CastEvent>> next() override {
    std::optional<PartyEvent> e = co_await _events.next();
    if (!e) co_return std::nullopt;
    co_return CastEvent{std::move(e->name), std::move(e->data)};
  }
  void cancel() override { _events.cancel(); }

 private:
  PartyEvents _events;
};

}  // namespace

// The id goes through pathSegment, but action is appended as it is, so it should be a fixed word:
// "den" and "command" give "/api/cast/devices/den/command".
std::string CastApi::devicePath(const std::string& deviceId, const std::string& action) {
  return "/api/cast/devices/" + pathSegment(deviceId) + "/" + action;
}

base::Task<CastDevices> CastApi::devices() {
  Decoded body = co_await api().getJson("/api/cast/devices", {.retry = false});
  co_return CastDevices::fromJson(body.value_or(base::Json()));
}

base::Task<std::unique_ptr<CastEventSource>> CastApi::events(std::string deviceId) {
  ApiStream stream = co_await api().openStream(devicePath(deviceId, "events"));
  const int status = stream.response.status();
  if (status != 200) {
    // The body is read to its end before the throw, so the response isn't abandoned halfway.
    co_await stream.response.drain();
    throw ApiException("cast events " + std::to_string(status), {.status = status});
  }
  co_return std::make_unique<LiveEvents>(std::move(stream));
}

base::Task<std::int64_t> CastApi::command(std::string deviceId, CastCommand command) {
  Decoded answer = co_await api().postJsonQuiet(devicePath(deviceId, "command"), command.toJson());
  const base::Json* seq = answer ? base::member(*answer, "seq") : nullptr;
  // No body, no "seq" and a "seq" sent as text such as "4" all leave number empty and end in the
  // same exception.
  std::optional<std::int64_t> number = seq && seq->is_number() ? apiInt(*seq) : std::nullopt;
  if (!number) throw ApiException("The TV did not take that.");
  co_return *number;
}

base::Task<> CastApi::release(std::string deviceId) {
  co_await api().postJsonQuiet(devicePath(deviceId, "release"), base::Json::object());
}

base::Task<std::optional<std::string>> CastApi::poster(std::int64_t contentId) {
  ContentDetail detail = co_await fetchDetail(contentId);
  co_return detail.poster;
}

}  // namespace bl
