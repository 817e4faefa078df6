/*
 * Claims, renews and closes stream sessions, and lets a claim be started before the player asks
 * for it. prewarm puts a record in the pending slot and settle fills it in the background; claim
 * moves it to taken when the file matches and waits for the same result, or else lets release
 * close it. dropPrewarm empties both slots and closes the pending claim and a taken one still in
 * flight. The slots are one static pair without a lock, so these calls must not run on several
 * threads at once.
 */
#include "core/api/stream_api.h"

#include <exception>
#include <memory>
#include <vector>

#include "base/async/clock.h"
#include "base/async/event.h"
#include "base/async/when_all.h"
#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/api/iso_time.h"

namespace bl {

namespace {

// Shared by the task that fills it and those that wait. After done is set, exactly one of session
// and error holds a value.
struct Prewarmed {
  std::string key;
  base::Event done;
  std::optional<StreamSession> session;
  std::exception_ptr error;
  bool settled = false;
};

struct Slots {
  std::shared_ptr<Prewarmed> pending;
  std::shared_ptr<Prewarmed> taken;
};

Slots& slots() {
  static Slots s;
  return s;
}

std::string fileKey(std::int64_t channelId, std::int64_t messageId) {
  return std::to_string(channelId) + ":" + std::to_string(messageId);
}

base::Task<StreamSession> claimAnew(StreamFile file) {
  base::Json body = base::Json::object();
  body["channelId"] = file.channelId;
  body["messageId"] = file.messageId;
  if (file.contentId) body["contentId"] = *file.contentId;
  body["title"] = file.title;
  body["sizeBytes"] = file.sizeBytes;
  auto call = api().postJson("/api/premium/stream/claim", std::move(body), false);
  Decoded answer = co_await call;
  if (!answer || !answer->is_object()) throw base::JsonTypeError("a stream claim answer should be an object");
  co_return StreamSession::fromJson(*answer);
}

base::Task<StreamSession> awaitRecord(std::shared_ptr<Prewarmed> record) {
  co_await record->done.wait();
  if (record->error) std::rethrow_exception(record->error);
  co_return *record->session;
}

base::Task<void> release(std::shared_ptr<Prewarmed> record) {
  co_await record->done.wait();
  // A claim that failed left no session token, so there is nothing to close.
  if (!record->session) co_return;
  auto closing = StreamApi::close(record->session->sessionToken, "abandoned");
  co_await closing;
}

base::Task<void> settle(std::shared_ptr<Prewarmed> record, StreamFile file) {
  try {
    auto call = claimAnew(std::move(file));
    record->session = co_await call;
  } catch (...) {
    record->error = std::current_exception();
  }
  // The result is in place before done wakes the waiters, which read it at once.
  record->settled = true;
  record->done.set();
}

}  // namespace

StreamSession StreamSession::fromJson(const base::Json& j) {
  StreamSession s;
  s.url = textAt(j, "url").value_or("");
  s.sessionToken = textAt(j, "sessionToken").value_or("");
  std::optional<std::int64_t> at;
  if (auto text = textAt(j, "expiresAt")) at = parseIsoMs(*text);
  s.expiresAtMs = at.value_or(base::clock().wallMs() + 300'000);
  return s;
}

std::int64_t StreamSession::renewInMs() const {
  const std::int64_t in = expiresAtMs - base::clock().wallMs() - 60'000;
  return in < 0 ? 20'000 : in;
}

base::Task<StreamSession> StreamApi::claim(StreamFile file) {
  Slots& s = slots();
  // Taking the record out before the first wait means a second claim cannot find it and share the
  // session.
  if (auto record = std::move(s.pending)) {
    s.pending.reset();
    if (record->key == fileKey(file.channelId, file.messageId)) {
      // Remembered so that dropPrewarm can close it while it is still in flight.
      s.taken = record;
      auto early = awaitRecord(record);
      co_return co_await early;
    }
    base::spawn(release(record));
  }
  auto call = claimAnew(std::move(file));
  co_return co_await call;
}

base::Task<std::optional<StreamSession>> StreamApi::renew(std::string sessionToken) {
  try {
    base::Json body = {{"sessionToken", sessionToken}};
    auto call = api().postJson("/api/premium/stream/renew", std::move(body));
    Decoded answer = co_await call;
    // Anything but an object gives no session to go on with.
    if (!answer || !answer->is_object()) co_return std::nullopt;
    StreamSession next = StreamSession::fromJson(*answer);
    // The answer's token, if it has one, is ignored: the caller goes on under the token it
    // renewed.
    next.sessionToken = sessionToken;
    co_return next;
  } catch (...) {
    co_return std::nullopt;
  }
}

base::Task<void> StreamApi::close(std::string sessionToken, std::string reason) {
  try {
    base::Json body = {{"sessionToken", std::move(sessionToken)}, {"reason", std::move(reason)}};
    auto call = api().postJson("/api/premium/stream/close", std::move(body));
    co_await call;
  } catch (...) {
    // The session expires on the service by itself.
  }
}

void StreamApi::prewarm(StreamFile file) {
  // The old records must leave the slots before the new one goes in, or the drop would release
  // that one too.
  base::spawn(dropPrewarm());
  auto record = std::make_shared<Prewarmed>();
  record->key = fileKey(file.channelId, file.messageId);
  slots().pending = record;
  base::spawn(settle(record, std::move(file)));
}

base::Task<void> StreamApi::dropPrewarm() {
  Slots& s = slots();
  auto pending = std::move(s.pending);
  auto taken = std::move(s.taken);
  s.pending.reset();
  s.taken.reset();
  std::vector<base::Task<void>> releases;
  if (pending) releases.push_back(release(pending));
  // A settled taken claim gave its session to the player, which closes it.
  if (taken && !taken->settled) releases.push_back(release(taken));
  auto all = base::whenAll(std::move(releases));
  co_await all;
}

// Forgets the records without closing their sessions; a settle still running keeps its own
// reference.
void StreamApi::resetForTest() { slots() = Slots{}; }

}  // namespace bl
