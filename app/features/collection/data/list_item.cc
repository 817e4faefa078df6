/*
 * Turns an API list into the value that list pages show, and derives its display strings and
 * poster addresses. fromApi fills the fields, and the other methods compute from them without
 * changing the item, so copyWith is how a vote or count moves on. The free functions for initials
 * and addresses work on plain text and need no ListItem.
 */
#include "features/collection/data/list_item.h"

#include <glib.h>
#include <pango/pango.h>

#include <memory>

#include "core/i18n/tr.h"
#include "core/service_host.h"
#include "core/utils/path_segment.h"
#include "core/utils/pattern.h"

namespace bl {

ListItem ListItem::fromApi(const ApiList& l) {
  return {.id = l.id,
          .name = l.name,
          .description = l.description,
          .itemCount = l.itemCount,
          .owner = l.owner,
          .ownerName = l.ownerName,
          .ownerImage = l.ownerImage,
          .saves = l.saves,
          .score = l.score,
          .myVote = 0,
          .editedLabel = l.editedLabel(),
          .previewPosters = l.previewPosters,
          .isPrivate = l.isPrivate,
          .watchedCount = l.watchedCount};
}

std::string ListItem::displayName() const {
  // A name made up of blanks trims to nothing and gives way to owner, just as a missing one does.
  std::string shown = ownerName ? trimText(*ownerName) : std::string();
  return shown.empty() ? owner : shown;
}

std::string ListItem::metaLine() const {
  const std::string count = std::to_string(itemCount) + (itemCount == 1 ? " Content" : " Contents");
  if (editedLabel) return trf("Last Edited: {0} • {1}", {*editedLabel, count});
  return count;
}

std::string initialLetter(std::string_view text) {
  const std::string t(text);
  // Pango and the GLib calls below need valid UTF-8, so a broken text answers with its first byte
  // as it stands.
  if (t.empty() || !g_utf8_validate(t.c_str(), static_cast<gssize>(t.size()), nullptr))
    return t.empty() ? "?" : t.substr(0, 1);
  const int chars = static_cast<int>(g_utf8_strlen(t.c_str(), static_cast<gssize>(t.size())));
  // Pango wants one entry more than there are characters, for the position after the last one.
  std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(chars) + 1);
  pango_get_log_attrs(t.c_str(), static_cast<int>(t.size()), -1, pango_language_get_default(), attrs.data(), chars + 1);
  // Counts characters, not bytes. For "e", U+0301, "mile" position 1 is no cursor stop, so end
  // grows to 2 and the accent stays with its letter.
  int end = 1;
  while (end < chars && !attrs[static_cast<std::size_t>(end)].is_cursor_position) ++end;
  const char* stop = g_utf8_offset_to_pointer(t.c_str(), end);
  std::unique_ptr<gchar, decltype(&g_free)> up(g_utf8_strup(t.c_str(), stop - t.c_str()), g_free);
  return up.get();
}

bool isWebAddress(std::string_view text) {
  const std::string lower = asciiLower(text.substr(0, 8));
  return startsWith(lower, "http://") || startsWith(lower, "https://");
}

std::string posterAddress(const std::string& poster) {
  if (isWebAddress(poster)) return poster;
  return cdnOrigin() + "/poster/" + pathSegment(poster) + ".jpeg";
}

std::vector<std::string> ListItem::posterUrls() const {
  std::vector<std::string> out;
  out.reserve(previewPosters.size());
  for (const std::string& p : previewPosters) out.push_back(posterAddress(p));
  return out;
}

ListItem ListItem::copyWith(const ListItemChanges& c) const {
  ListItem out = *this;
  // Presence decides, not the value: a given 0 is written, and a change cannot clear watchedCount
  // back to none.
  if (c.myVote) out.myVote = *c.myVote;
  if (c.score) out.score = *c.score;
  if (c.watchedCount) out.watchedCount = *c.watchedCount;
  return out;
}

}  // namespace bl
