#pragma once
// Bringing a film history from another service into the account: the three
// sources with their steps and notes, what to import, the service's import
// job, and its calls (start with the files, one job, the latest job).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/async/task.h"
#include "base/json/json.h"
#include "ui/geometry.h"

namespace bl {

enum class ImportSource { letterboxd, imdb, trakt };
std::string importSourceName(ImportSource s);

struct ImportSourceConfig {
  ImportSource source;
  std::string label;
  ui::Color brand, onBrand;
  // With "[label](https://…)" links and "**bold**" parts.
  std::vector<std::string> steps;
  std::vector<std::string> extensions;
  int maxFiles = 1;
  std::string attachLabel, attachHint, watchedNote, ratingsNote, likesNote;
  std::optional<std::string> reviewsNote;
};
const ImportSourceConfig& importConfig(ImportSource s);

struct ImportOptions {
  bool watched = true, watchlist = true, liked = true, ratings = true, reviews = false;
  bool any() const { return watched || watchlist || liked || ratings || reviews; }
  base::Json toJson() const;
};

struct ImportJob {
  std::string id;
  std::string state = "queued";
  std::int64_t totalItems = 0, processedItems = 0, importedItems = 0, addedNow = 0, pendingMatch = 0,
               unmatchedCount = 0;
  std::optional<std::string> error;
  static ImportJob fromJson(const base::Json& j);
  bool running() const { return state == "queued" || state == "processing"; }
  bool done() const { return state == "completed"; }
  bool failed() const { return state == "failed"; }
};

// An attached export, streamed from its file when the import starts.
struct ImportFile {
  std::string path;
  std::string name;
};

class LibraryImport {
 public:
  static base::Task<ImportJob> start(std::vector<ImportFile> files, ImportOptions options, ImportSource source);
  static base::Task<std::optional<ImportJob>> get(std::string id);
  static base::Task<std::optional<ImportJob>> latest();
};

// One piece of a step's text: plain, bold, or a link with its address.
struct StepPiece {
  enum class Kind { plain, bold, link } kind = Kind::plain;
  std::string text;
  std::string url;
  bool operator==(const StepPiece&) const = default;
};
std::vector<StepPiece> parseStepText(const std::string& text);
// The step's text as words that a line may break between, as in one paragraph: each keeps
// the spaces after it, and a word may run across pieces (a link and the full stop after it).
std::vector<std::vector<StepPiece>> stepWords(const std::vector<StepPiece>& pieces);

// Whether a file name ends in "." and one of the extensions, in any case.
bool importFileFits(const std::string& name, const std::vector<std::string>& extensions);

}  // namespace bl
