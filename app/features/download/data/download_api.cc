#include "download_api.h"

#include <glib.h>

#include <memory>
#include <utility>

#include "core/api/api_client.h"
#include "core/api/api_json.h"

namespace bl {

namespace {

const base::Json& emptyObject() {
  static const base::Json e = base::Json::object();
  return e;
}

// A list member: absent (or null) is empty, another type fails the reply.
const base::Json* listMember(const base::Json& j, const char* key) {
  const base::Json* v = presentMember(j, key);
  if (v && !v->is_array()) throw base::JsonTypeError(std::string("\"") + key + "\" is not a list");
  return v;
}

std::string idText(const base::Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

std::optional<PremiumNode> nodeOf(const base::Json& e) {
  const base::Json* id = presentMember(e, "buttonId");
  if (!id) id = presentMember(e, "button_id");
  if (!id) return std::nullopt;
  return PremiumNode{.buttonId = idText(*id),
                     .label = textAt(e, "label").value_or(""),
                     .kind = textAt(e, "kind"),
                     .token = textAt(e, "token"),
                     .fileCount = numericAt(e, "fileCount"),
                     .totalBytes = numericAt(e, "totalBytes")};
}

std::optional<PremiumNodeFile> fileOf(const base::Json& e) {
  const base::Json* fileId = presentMember(e, "fileId");
  if (!fileId || !presentMember(e, "channelId") || !presentMember(e, "messageId")) return std::nullopt;
  return PremiumNodeFile{.fileId = idText(*fileId),
                         .file = {.channelId = numericAt(e, "channelId").value_or(0),
                                  .messageId = numericAt(e, "messageId").value_or(0),
                                  .fileName = textAt(e, "name").value_or(""),
                                  .size = numericAt(e, "sizeBytes").value_or(0)}};
}

std::string encodeComponent(const std::string& s) {
  std::unique_ptr<char, decltype(&g_free)> e(g_uri_escape_string(s.c_str(), nullptr, FALSE), g_free);
  return e.get();
}

}  // namespace

DownloadClaim DownloadClaim::fromJson(const base::Json& j) {
  if (!j.is_object()) throw base::JsonTypeError("claim reply is not an object");
  DownloadClaim c;
  c.url = textAt(j, "url").value_or("");
  c.counted = flagAt(j, "counted");
  const base::Json* q = presentMember(j, "quota");
  if (q && !q->is_object()) throw base::JsonTypeError("\"quota\" is not an object");
  const base::Json& quota = q ? *q : emptyObject();
  c.quota = {.usedTodayBytes = numericAt(quota, "usedTodayBytes"),
             .usedMonthBytes = numericAt(quota, "usedMonthBytes"),
             .dailyLimitBytes = numericAt(quota, "dailyLimitBytes"),
             .monthlyLimitBytes = numericAt(quota, "monthlyLimitBytes"),
             .unlimited = flagAt(quota, "unlimited")};
  return c;
}

base::Json DownloadApi::claimBody(const ClaimRequest& r) {
  base::Json body = base::Json::object();
  body["channelId"] = r.channelId;
  body["messageId"] = r.messageId;
  if (r.bytes) body["bytes"] = *r.bytes;
  if (r.contentId) body["contentId"] = *r.contentId;
  body["fileName"] = r.fileName;
  return body;
}

base::Task<DownloadClaim> DownloadApi::claim(ClaimRequest request) {
  auto call = api().postJsonRead(kClaimPath, claimBody(request), std::nullopt, false);
  Decoded answer = co_await call;
  co_return DownloadClaim::fromJson(answer.value_or(base::Json()));
}

PremiumListing PremiumDownloadApi::parseListing(const base::Json& reply, std::int64_t offset) {
  if (!reply.is_object()) return PremiumNodes{};
  if (textAt(reply, "kind") == "nodes") {
    PremiumNodes out;
    if (const base::Json* nodes = listMember(reply, "nodes"))
      for (const base::Json& e : *nodes)
        if (e.is_object())
          if (auto n = nodeOf(e)) out.nodes.push_back(std::move(*n));
    return out;
  }
  PremiumFiles out;
  if (const base::Json* files = listMember(reply, "files"))
    for (const base::Json& e : *files)
      if (e.is_object())
        if (auto f = fileOf(e)) out.files.push_back(std::move(*f));
  const auto read = static_cast<std::int64_t>(out.files.size());
  out.total = numericAt(reply, "total").value_or(read);
  out.offset = numericAt(reply, "offset").value_or(offset);
  out.pageSize = numericAt(reply, "pageSize").value_or(read);
  return out;
}

base::Task<PremiumListing> PremiumDownloadApi::forContent(std::int64_t contentId) {
  QueryMap query{{"type", "SERIES"}};
  auto call = api().getJson("/api/premium/download/" + std::to_string(contentId), {.query = std::move(query)});
  Decoded answer = co_await call;
  co_return parseListing(answer.value_or(base::Json()), 0);
}

base::Task<PremiumListing> PremiumDownloadApi::node(std::string buttonId, std::int64_t contentId, std::int64_t offset) {
  QueryMap query{{"contentId", std::to_string(contentId)},
                 {"offset", std::to_string(offset)},
                 {"limit", std::to_string(kPageSize)}};
  auto call = api().getJson("/api/premium/download/node/" + encodeComponent(buttonId), {.query = std::move(query)});
  Decoded answer = co_await call;
  co_return parseListing(answer.value_or(base::Json()), offset);
}

}  // namespace bl
