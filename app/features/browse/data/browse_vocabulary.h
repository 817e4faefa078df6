#pragma once
// The service's genres and the countries, spoken languages and audio languages
// of its catalogue, fetched once per process on first use. Callers that ask
// while a fetch runs share it; a failed fetch answers an empty list and is not
// remembered, so the next caller asks again.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "features/home/data/home_api.h"

namespace bl {

struct BrowseVocabEntry {
  std::string title;  // never empty
  std::int64_t count = 0;
  bool operator==(const BrowseVocabEntry&) const = default;
};

class GenreVocabulary {
 public:
  static base::Task<std::vector<ApiGenre>> loadGenres();
  static base::Task<std::vector<std::string>> load();
  // The loaded titles at once; empty while none are loaded.
  static std::vector<std::string> titles();
  // The loaded list; none until a fetch succeeded.
  static const std::optional<std::vector<ApiGenre>>& loaded();
  static void resetForTest();

 private:
  struct Fetch;
  static base::Task<std::vector<ApiGenre>> _fetch(std::shared_ptr<Fetch> f);
};

class BrowseVocabulary {
 public:
  // kind: "countries", "languages" or "audio".
  static base::Task<std::vector<BrowseVocabEntry>> load(std::string kind);
  static std::vector<BrowseVocabEntry> of(const std::string& kind);
  static void resetForTest();

 private:
  struct Fetch;
  static base::Task<std::vector<BrowseVocabEntry>> _fetch(std::string kind, std::shared_ptr<Fetch> f);
};

}  // namespace bl
