#include "features/requests/data/imdb_link.h"

#include "core/utils/pattern.h"

namespace bl {

bool isImdbLink(std::string_view text) {
  static const auto* link =
      new Pattern(R"(^(?:(?:https?://)?(?:(?:www\.|m\.)?imdb\.com/)?(?:[a-z]{2}(?:-[a-z]{2})?/)?title/)?tt\d{6,10}\b)",
                  Pattern::kCaseless);
  return link->test(trimView(text));
}

}  // namespace bl
