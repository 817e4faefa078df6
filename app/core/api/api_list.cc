#include "core/api/api_list.h"

#include "core/api/api_json.h"
#include "core/i18n/tr.h"
#include "core/utils/pattern.h"

namespace bl {

namespace {
std::optional<std::string> firstText(const base::Json& j, std::string_view a, std::string_view b) {
  if (auto v = textAt(j, a)) return v;
  return textAt(j, b);
}
}  // namespace

ApiList ApiList::fromJson(const base::Json& j) {
  ApiList l;
  l.id = numericAt(j, "id").value_or(0);
  l.name = textAt(j, "name").value_or("");
  l.description = firstText(j, "description", "computedSubtitle");
  l.itemCount = numericAt(j, "itemCount").value_or(0);
  l.owner = firstText(j, "owner", "ownerUsername").value_or("");
  l.ownerName = textAt(j, "ownerName");
  l.ownerImage = textAt(j, "ownerImage");
  l.saves = numericAt(j, "saves").value_or(0);
  l.score = numericAt(j, "score").value_or(0);
  l.edited = firstText(j, "updatedAt", "createdAt");
  l.previewPosters = textListAt(j, "previewPosters");
  const base::Json* visibility = presentMember(j, "visibility");
  l.isPrivate = visibility && visibility->is_string() && visibility->get<std::string>() == "private";
  const base::Json* watched = presentMember(j, "watchedCount");
  if (!watched) watched = presentMember(j, "watched_count");
  if (watched && watched->is_number()) l.watchedCount = apiInt(*watched);
  return l;
}

std::optional<std::string> ApiList::editedLabel() const {
  static const Pattern dateTime(
      R"(^([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[T ](\d{2})(?::?(\d{2})(?::?(\d{2})(?:[.,]\d+)?)?)?\s?(?:Z|z|[+-]\d{2}(?::?\d{2})?)?)?$)");
  if (!edited) return std::nullopt;
  auto m = dateTime.find(*edited);
  if (!m) return std::nullopt;
  auto month = *parseIntText(*m->group(2));
  auto day = *parseIntText(*m->group(3));
  if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::int64_t year = *parseIntText(*m->group(1));
  return tr(kMonths[month - 1]) + " " + std::to_string(day) + ", " + std::to_string(year);
}

ApiListDetail ApiListDetail::fromJson(const base::Json& j) {
  ApiListDetail d;
  d.id = numericAt(j, "id").value_or(0);
  d.name = textAt(j, "name").value_or("");
  d.description = textAt(j, "description");
  d.itemCount = numericAt(j, "itemCount").value_or(0);
  d.visibility = textAt(j, "visibility");
  d.items = _contentList(presentMember(j, "content"));
  d.hasMore = flagAt(j, "hasMore").value_or(false);
  return d;
}

ApiListDetail ApiListDetail::withItems(std::vector<ApiContent> items) const {
  ApiListDetail d = *this;
  d.items = std::move(items);
  d.hasMore = false;
  return d;
}

}  // namespace bl
