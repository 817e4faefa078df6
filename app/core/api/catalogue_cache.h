#pragma once
// The disk cache of catalogue answers: first pages of unsearched catalogue
// listings, served for 24 h while a fresh copy is fetched behind them.
//
// Its entries live in their own store file ("catalogue_cache.json" in the
// application-support folder), with the keys "bl:catalogue:v1:index" and
// "bl:catalogue:v1:e:<address>", so that up to 2 MiB of answers are not
// rewritten with every preference change.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/async/event.h"
#include "base/async/task.h"
#include "base/json/json.h"
#include "base/observe/notifier.h"

namespace platform {
class Prefs;
}

namespace bl {

using QueryMap = std::vector<std::pair<std::string, std::string>>;

class CatalogueCache {
 public:
  static CatalogueCache& instance();
  static void resetForTest();

  static bool isCataloguePath(std::string_view path);
  static bool holds(std::string_view path, const std::optional<QueryMap>& query);

  // Memoised: every caller waits for the same load.
  base::Task<void> load();
  bool loaded() const { return _loaded; }
  // The stored text for an address, when it may be served.
  std::optional<std::string> peek(const std::string& key);
  // Stores an answer; true when an older, different copy was replaced.
  base::Task<bool> put(std::string key, base::Json value);
  // Drops one entry.
  void forget(const std::string& key);
  base::Task<void> clear();
  void suppressHeld();

  static constexpr const char* kIndexKey = "bl:catalogue:v1:index";
  static constexpr const char* kEntryPrefix = "bl:catalogue:v1:e:";
  static constexpr const char* kFileName = "catalogue_cache.json";

 private:
  struct Row {
    std::int64_t at = 0;
    std::int64_t n = 0;
  };
  std::shared_ptr<platform::Prefs> store();
  base::Task<void> doLoad();
  void evict(const std::string& keep);
  void saveIndex();

  std::int64_t _clearGeneration = 0;
  std::shared_ptr<platform::Prefs> _store;
  std::vector<std::pair<std::string, Row>> _rows;
  std::shared_ptr<base::Event> _loadDone;
  bool _loaded = false;
  std::int64_t _suppressMark = 0;
};

class CatalogueUpdates : public base::Notifier {
 public:
  static CatalogueUpdates& instance();
  void announce(std::string path);
  const std::optional<std::string>& lastPath() const { return _lastPath; }
  int revision() const { return _revision; }

 private:
  std::optional<std::string> _lastPath;
  int _revision = 0;
};

}  // namespace bl
