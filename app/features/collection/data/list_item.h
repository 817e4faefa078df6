#pragma once
// One user list as the pages of lists show it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/api/api_list.h"

namespace bl {

struct ListItemChanges {
  std::optional<int> myVote;
  std::optional<std::int64_t> score;
  std::optional<std::int64_t> watchedCount;
};

struct ListItem {
  std::int64_t id = 0;
  std::string name;
  std::optional<std::string> description;
  std::int64_t itemCount = 0;
  std::string owner;
  std::optional<std::string> ownerName;
  std::optional<std::string> ownerImage;
  std::int64_t saves = 0;
  std::int64_t score = 0;
  int myVote = 0;
  std::optional<std::string> editedLabel;
  std::vector<std::string> previewPosters;
  bool isPrivate = false;
  std::optional<std::int64_t> watchedCount;

  // Field for field; the viewer's vote starts at 0.
  static ListItem fromApi(const ApiList& l);

  std::string displayName() const;
  std::string metaLine() const;
  std::vector<std::string> posterUrls() const;
  ListItem copyWith(const ListItemChanges& c) const;
  bool operator==(const ListItem&) const = default;
};

// The first user-perceived character in upper case; "?" for an empty text.
std::string initialLetter(std::string_view text);
// Whether a text is an http or https address.
bool isWebAddress(std::string_view text);
// A poster name on the image host, or an address as it stands.
std::string posterAddress(const std::string& poster);

}  // namespace bl
