/*
 * Converts a queued download to and from its stored JSON and makes changed copies. Reading is
 * strict about id, channel, message, name and queue time, and writing leaves out whatever equals
 * its default, so both sides must agree on keys and defaults.
 */
#include "queued_download.h"

#include "core/api/api_json.h"

namespace bl {

namespace {

// Never returns, which is what lets the callers dereference their optional right after the check.
[[noreturn]] void wrongType(const char* key) {
  throw base::JsonTypeError(std::string("queued download: bad \"") + key + "\"");
}

const base::Json* at(const base::Json& j, const char* key) { return presentMember(j, key); }

std::int64_t requiredInt(const base::Json& j, const char* key) {
  auto v = numericAt(j, key);
  if (!v) wrongType(key);
  return *v;
}

std::string requiredText(const base::Json& j, const char* key) {
  auto v = textAt(j, key);
  if (!v) wrongType(key);
  return *v;
}

}  // namespace

QueuedDownload QueuedDownload::fromJson(const base::Json& j) {
  if (!j.is_object()) throw base::JsonTypeError("queued download is not an object");
  QueuedDownload q;
  q.id = requiredText(j, "id");
  q.channelId = requiredInt(j, "ch");
  q.messageId = requiredInt(j, "msg");
  q.fileName = requiredText(j, "name");
  q.sizeBytes = numericAt(j, "bytes");
  q.contentId = numericAt(j, "cid");
  q.posterUrl = textAt(j, "poster");
  q.title = textAt(j, "title");
  q.isSeries = flagAt(j, "series").value_or(false);
  q.queuedAt = requiredInt(j, "t");
  q.taskId = textAt(j, "task");
  q.attempts = static_cast<int>(numericAt(j, "tries").value_or(0));
  q.notBefore = numericAt(j, "nb");
  // A "fast" value that is not an object is dropped without failing the entry.
  if (const base::Json* fast = at(j, "fast"); fast && fast->is_object()) q.fast = *fast;
  q.held = flagAt(j, "held").value_or(false);
  return q;
}

base::Json QueuedDownload::toJson() const {
  base::Json j = base::Json::object();
  j["id"] = id;
  j["ch"] = channelId;
  j["msg"] = messageId;
  j["name"] = fileName;
  if (sizeBytes) j["bytes"] = *sizeBytes;
  if (contentId) j["cid"] = *contentId;
  if (posterUrl) j["poster"] = *posterUrl;
  if (title) j["title"] = *title;
  if (isSeries) j["series"] = true;
  j["t"] = queuedAt;
  if (taskId) j["task"] = *taskId;
  // Zero attempts are left out and read back as 0 by fromJson.
  if (attempts > 0) j["tries"] = attempts;
  if (notBefore) j["nb"] = *notBefore;
  if (fast) j["fast"] = *fast;
  if (held) j["held"] = true;
  return j;
}

// An empty field in Changes means "keep", so it cannot erase a value; the two clear flags do that.
// They run last and win over a new value given in the same call.
QueuedDownload QueuedDownload::copyWith(Changes c) const {
  QueuedDownload q = *this;
  if (c.attempts) q.attempts = *c.attempts;
  if (c.held) q.held = *c.held;
  if (c.notBefore) q.notBefore = *c.notBefore;
  if (c.taskId) q.taskId = *c.taskId;
  if (c.clearTaskId) q.taskId.reset();
  if (c.clearNotBefore) q.notBefore.reset();
  return q;
}

}  // namespace bl
