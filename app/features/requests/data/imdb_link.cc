/*
 * Recognises title links and bare ids with one shared pattern, so the check and the extraction
 * always agree.
 */
#include "features/requests/data/imdb_link.h"

#include "core/utils/pattern.h"

namespace bl {

namespace {

const Pattern& linkPattern() {
  static const auto* link =
      new Pattern(R"(^(?:(?:https?://)?(?:(?:www\.|m\.)?imdb\.com/)?(?:[a-z]{2}(?:-[a-z]{2})?/)?title/)?(tt\d{6,10})\b)",
                  Pattern::kCaseless);
  return *link;
}

}  // namespace

bool isImdbLink(std::string_view text) { return linkPattern().test(trimView(text)); }

std::string imdbIdOf(std::string_view text) {
  const auto m = linkPattern().find(trimView(text));
  if (!m || !m->group(1)) return "";
  std::string id(*m->group(1));
  // The pattern ignores case, so "TT0111161" matches too; everything after these two letters is
  // digits.
  id[0] = 't';
  id[1] = 't';
  return id;
}

}  // namespace bl
