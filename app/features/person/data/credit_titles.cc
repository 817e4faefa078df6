#include "features/person/data/credit_titles.h"

#include <string>

#include "base/json/json.h"
#include "core/api/api_client.h"
#include "core/api/api_json.h"

namespace bl {
namespace {

base::Task<ApiPage> titlesAt(std::string path) {
  auto call = api().getJson(std::move(path));
  const Decoded d = co_await call;
  if (!d || !d->is_object()) throw base::JsonTypeError("the titles are not an object");
  ApiPage page;
  page.items = _contentList(base::member(*d, "items"));
  page.total = apiIntAt(*d, "total").value_or(static_cast<std::int64_t>(page.items.size()));
  co_return page;
}

}  // namespace

base::Task<ApiPage> fetchPersonTitles(std::int64_t personId) {
  return titlesAt("/api/people/" + std::to_string(personId) + "/titles");
}

base::Task<ApiPage> fetchStudioTitles(std::int64_t studioId) {
  return titlesAt("/api/studios/" + std::to_string(studioId) + "/titles");
}

}  // namespace bl
