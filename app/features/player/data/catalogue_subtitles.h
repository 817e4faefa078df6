#pragma once
// The service's per-title subtitle library (and subtitles kept beside a
// download, "file:" keys): the list and file requests, the track record, the
// ordering, naming, fitting and English fallback rules, and the per-title choice.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "core/api/file_ref.h"

namespace bl {

struct CatalogueSubTrack {
  std::string key;
  std::string language = "und";
  std::string label;
  std::optional<std::int64_t> lastCueMs;
  bool tidy = false;
  std::optional<bool> synced;
  bool onDemand = false;
  bool alternative = false;

  // None for a non-object entry or one without a key; a wrong type throws JsonTypeError.
  static std::optional<CatalogueSubTrack> _fromJson(const base::Json& entry, bool tidy);
  CatalogueSubTrack _asAlternative() const;
};

enum class CatalogueSubAskFailure { answered, unwell, unreachable };

base::Task<std::optional<std::vector<CatalogueSubTrack>>> askCatalogueSubTracks(std::int64_t contentId,
                                                                                std::optional<int> episode,
                                                                                std::optional<FileRef> file,
                                                                                std::optional<int> season,
                                                                                std::function<void()> onUnwell = {});
base::Task<std::vector<CatalogueSubTrack>> fetchCatalogueSubTracks(std::int64_t contentId, std::optional<int> episode,
                                                                   std::optional<FileRef> file,
                                                                   std::optional<int> season);
base::Task<std::optional<std::string>> fetchCatalogueSubVtt(std::int64_t contentId, std::string key,
                                                            std::optional<FileRef> file);
// A kept copy: read only when the file really lies in the kept-subtitles folder.
base::Task<std::optional<std::string>> _readKeptCopy(std::string path);

std::vector<std::pair<std::string, std::string>> _fileQuery(std::optional<FileRef> file);

std::vector<CatalogueSubTrack> orderCatalogueSubs(std::vector<CatalogueSubTrack> tracks);
std::string catalogueSubName(std::string_view key);
std::string catalogueSubRowLabel(const CatalogueSubTrack& track);
bool sameCatalogueLanguage(std::string_view a, std::string_view b);
std::string subtitleLanguageBase(std::optional<std::string_view> text);
std::optional<CatalogueSubTrack> pickCatalogueSub(const std::vector<CatalogueSubTrack>& tracks);
std::vector<CatalogueSubTrack> catalogueSubsThatFit(const std::vector<CatalogueSubTrack>& tracks,
                                                    std::int64_t durationUs);
std::vector<CatalogueSubTrack> libraryRowsBesideFile(const std::vector<std::string>& fileLanguages,
                                                     const std::vector<CatalogueSubTrack>& tracks);

class CatalogueSubChoice {
 public:
  static base::Task<std::optional<std::string>> load(std::int64_t contentId);
  static base::Task<> save(std::int64_t contentId, std::optional<std::string> key);
  static std::string _keyFor(std::int64_t contentId);
};

}  // namespace bl
