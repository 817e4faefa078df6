#pragma once
// Tag browse's data: the service's tag vocabulary in groups and sections, the
// search words of each tag, pages of titles for a query, how a query is sent
// and changes, and the pure listings of a group's tags and of the tags that
// match a typed text.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "core/api/api_content.h"

namespace bl {

enum class TagType { all, movie, series, anime, asian };
enum class TagSort { match, popular, rating, newest };
const char* tagTypeName(TagType t);
const char* tagSortName(TagSort s);

struct TagEra {
  const char* label;
  std::optional<int> from, to;
};
// "Any year", "2020s", ... "Before 1980", indexed from 0.
const std::vector<TagEra>& tagEras();

using TagQueryMap = std::vector<std::pair<std::string, std::string>>;

struct TagQuery {
  static constexpr std::size_t kMaxTags = 6;
  std::vector<std::string> tags;
  TagType type = TagType::all;
  TagSort sort = TagSort::popular;
  int era = 0;
  std::optional<int> minRating;

  TagQueryMap toQuery(int page = 1) const;
  // A seventh tag is refused; the sort follows the first tag in and the last tag out.
  TagQuery toggle(const std::string& slug) const;
  struct Changes {
    std::optional<TagType> type;
    std::optional<TagSort> sort;
    std::optional<int> era;
    std::function<std::optional<int>()> minRating;
  };
  TagQuery copyWith(const Changes& c) const;
  TagQuery cleared() const;
  bool operator==(const TagQuery& o) const {
    return tags == o.tags && type == o.type && sort == o.sort && era == o.era && minRating == o.minRating;
  }
};

struct TagSection {
  std::string id, label, am;
};
struct TagGroup {
  std::string id, label, am;
  std::vector<TagSection> sections;
};
struct VocabTag {
  std::string slug, label, group, section, am;
  std::int64_t count = 0;
  std::string name() const;
};
struct TagVocab {
  std::vector<TagGroup> groups;
  std::vector<VocabTag> tags;
};
using TagWords = std::map<std::string, std::vector<std::string>>;
using TagFacets = std::map<std::string, std::int64_t>;
struct TagPage {
  std::vector<ApiContent> items;
  std::int64_t total = 0;
  std::int64_t pageSize = 30;
  TagFacets facets;
};

// Readers of the three answers (they throw on a key of the wrong kind).
TagVocab tagVocabOf(const base::Json& answer);
TagWords tagWordsOf(const base::Json& answer);
TagPage tagPageOf(const base::Json& answer);

base::Task<TagVocab> fetchTagVocab();
base::Task<TagWords> fetchTagWords();
base::Task<TagPage> fetchTagBrowse(TagQuery query, int page = 1);

// A group's or a label's display name in this edition.
std::string tagDisplayName(const std::string& label, const std::string& am);

struct TagCount {
  const VocabTag* tag;
  std::int64_t count;
};
// The tags of a group (or of one of its sections) that can still be added, most titles first.
std::vector<TagCount> groupTags(const std::vector<VocabTag>& tags, const std::string& group,
                                const std::vector<std::string>& selected, const TagFacets* facets,
                                std::optional<std::string> section = std::nullopt);

struct FoundTag {
  const VocabTag* tag;
  std::int64_t count;
  std::optional<std::string> match;  // the search word that matched (ranks 3, 4 and 6)
};
// At most 30 tags that match the typed text, best first.
std::vector<FoundTag> findTags(const std::vector<VocabTag>& tags, const TagWords& words, const std::string& text,
                               const std::vector<std::string>& selected, const TagFacets* facets);
// Lower case, "&" as "and", no parenthesised remarks, no punctuation, single spaces.
std::string searchForm(const std::string& text);

}  // namespace bl
