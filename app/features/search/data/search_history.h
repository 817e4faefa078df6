#pragma once
// The viewer's recent searches on this device ("bl:search:recent"): newest
// first, at most ten, no two equal but for case, never an adult search, and
// never a query the service answered as private during this run. Sign-out
// keeps it. One reading of the stored list is shared by every first use.

#include <set>
#include <string>
#include <vector>

#include "base/async/event.h"
#include "base/async/task.h"
#include "base/observe/notifier.h"

namespace bl {

class SearchHistory : public base::Notifier {
 public:
  static constexpr std::size_t kMax = 10;
  static constexpr const char* kKey = "bl:search:recent";

  static SearchHistory& instance();
  static void resetForTest();

  // The first call reads the device; every call answers the same reading.
  base::Task<> load();
  base::Task<> record(std::string text);
  base::Task<> remove(std::string text);
  base::Task<> markPrivate(std::string text);
  base::Task<> clear();

  const std::vector<std::string>& entries() const { return _entries; }

 private:
  SearchHistory() = default;
  void _read();
  void setEntries(std::vector<std::string> next);
  void save() const;

  std::vector<std::string> _entries;
  std::set<std::string> _private;
  bool _loadStarted = false;
  base::Event _loaded;
};

// The stored list made tidy: trimmed, no blanks, no adult searches, the first
// of each case-folded text, at most ten.
std::vector<std::string> tidySearchHistory(const std::vector<std::string>& stored);

}  // namespace bl
