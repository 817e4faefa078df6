/*
 * Picks a card's artwork: the first path holding more than ASCII white space, so an empty or "  "
 * backdrop gives way to the poster.
 */
#include "features/home/data/continue_item.h"

#include <glib.h>

namespace bl {

namespace {
bool blank(const std::string& s) {
  for (char c : s)
    if (!g_ascii_isspace(c)) return false;
  return true;
}
}  // namespace

std::string continueArtwork(const std::optional<std::string>& first, const std::optional<std::string>& second) {
  if (first && !blank(*first)) return *first;
  if (second && !blank(*second)) return *second;
  return {};
}

}  // namespace bl
