/*
 * Sends a title request and lists the viewer's earlier ones, turning the JSON answers into typed
 * values. Missing fields get defaults in both, but an answer that is not an object makes
 * submitting throw, while listing returns an empty vector.
 */
#include "features/requests/data/title_requests.h"

#include "core/api/api_client.h"
#include "core/api/api_json.h"
#include "core/utils/pattern.h"
#include "features/requests/data/imdb_link.h"

namespace bl {

TitleRequest TitleRequest::fromJson(const base::Json& j) {
  TitleRequest r;
  r.id = apiIntAt(j, "id").value_or(0);
  r.title = base::readString(j, "title").value_or("");
  r.imdbId = base::readString(j, "imdb_id");
  r.status = base::readString(j, "status").value_or("pending");
  r.contentId = apiIntAt(j, "content_id");
  r.createdAt = base::readString(j, "created_at");
  return r;
}

base::Task<RequestOutcome> submitTitleRequest(std::string query, std::string link) {
  base::Json body = base::Json::object();
  // A link that is not empty is the only source of the id. With the query "tt0111161" and the link
  // "dune", no id is found and the query goes out as plain text.
  if (const std::string id = imdbIdOf(link.empty() ? query : link); !id.empty()) {
    body["imdb_id"] = id;
    // The name goes along with the id, unless the query is itself a link or an id.
    if (!trimText(query).empty() && !isImdbLink(query)) body["query"] = trimText(query);
  } else {
    body["query"] = trimText(query);
  }
  auto call = api().postJson("/api/requests", body, false);
  const Decoded d = co_await call;
  if (!d || !d->is_object()) throw base::JsonTypeError("the request answer is not an object");
  RequestOutcome out;
  // A missing or unknown status counts as requested.
  const std::string status = base::readString(*d, "status").value_or("requested");
  out.answer = status == "available"   ? RequestAnswer::available
               : status == "duplicate" ? RequestAnswer::duplicate
                                       : RequestAnswer::requested;
  out.contentId = apiIntAt(*d, "content_id");
  out.title = base::readString(*d, "title").value_or("");
  if (const base::Json* r = base::member(*d, "request"); r && r->is_object()) {
    out.request = TitleRequest::fromJson(*r);
    if (out.title.empty()) out.title = out.request->title;
  }
  // Keeps the rule that an available outcome always carries a contentId.
  if (out.answer == RequestAnswer::available && !out.contentId) out.answer = RequestAnswer::requested;
  co_return out;
}

base::Task<std::vector<TitleRequest>> fetchMyTitleRequests() {
  auto call = api().getJson("/api/requests/mine", {.fresh = true});
  const Decoded d = co_await call;
  std::vector<TitleRequest> out;
  if (!d || !d->is_object()) co_return out;
  const base::Json* items = base::member(*d, "items");
  if (!items || !items->is_array()) co_return out;
  for (const auto& item : *items) {
    // An entry that is not an object is skipped and the rest are kept.
    if (item.is_object()) out.push_back(TitleRequest::fromJson(item));
  }
  co_return out;
}

}  // namespace bl
