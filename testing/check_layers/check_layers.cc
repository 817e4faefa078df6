// check-layers: every #include "..." of the program's sources against the
// table in layers.txt. Prints each include that the table does not allow or
// forbids, and each cycle among the features, and fails when there is any.
//
//   check_layers SOURCE_DIR [TABLE] [--unused]
//
// --unused also lists the allowances no include of the program uses.
//
// A line "FROM !: TO ..." forbids what the other lines allow: FROM and each TO
// are folder patterns where "*" stands for one folder name ("features/*/data"
// is every feature's data folder), or a file name pattern ("features/*/*_screen.h").

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Table = std::map<std::string, std::vector<std::string>>;

struct Tables {
  Table allow;
  Table forbid;  // the "FROM !: TO" lines
};

Tables readTable(const fs::path& file) {
  Tables tables;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream to(line.substr(colon + 1));
    std::string from = line.substr(0, colon), target;
    from.erase(std::remove_if(from.begin(), from.end(), ::isspace), from.end());
    const bool forbids = from.ends_with('!');
    if (forbids) from.pop_back();
    auto& list = (forbids ? tables.forbid : tables.allow)[from];
    while (to >> target) list.push_back(target);
  }
  return tables;
}

// Whether path or one of its folders matches the pattern, "*" standing within one name.
bool matchesPattern(const std::string& pattern, const std::string& path) {
  for (std::size_t end = path.find('/');; end = path.find('/', end + 1)) {
    const std::string head = end == std::string::npos ? path : path.substr(0, end);
    if (fnmatch(pattern.c_str(), head.c_str(), FNM_PATHNAME) == 0) return true;
    if (end == std::string::npos) return false;
  }
}

// The "!" line that forbids unit the include, if any.
std::optional<std::string> forbidden(const Table& forbid, const std::string& unit, const std::string& include) {
  for (const auto& [from, targets] : forbid) {
    if (!matchesPattern(from, unit)) continue;
    for (const auto& t : targets)
      if (matchesPattern(t, include)) return from + " !: " + t;
  }
  return std::nullopt;
}

// "a/b" holds "a/b" and "a/b/c", not "a/bc".
bool holds(const std::string& folder, const std::string& path) {
  return path == folder || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

// A source's name as includes spell it: app/core/x.h is core/x.h, engine/src/layout
// and engine/include/ui/layout are ui/layout, the files right in app/ are app/<name>.
std::string unitOf(const std::string& path) {
  if (path.starts_with("app/")) {
    std::string rest = path.substr(4);
    return rest.find('/') == std::string::npos ? "app/" + rest : rest;
  }
  if (path.starts_with("engine/include/")) return path.substr(15);
  if (path.starts_with("engine/src/")) return "ui/" + path.substr(11);
  if (path.starts_with("engine/")) return "ui/" + path.substr(7);
  return path;
}

bool isTestSource(const std::string& path) {
  static const std::regex test(R"((_test\.cc|_fuzz\.cc|_checks\.h|_fixture\.h|_test_host\.h|_for_test\.h)$)");
  return path.starts_with("testing/") || path.starts_with("bench/") || path.find("/testing/") != std::string::npos ||
         std::regex_search(path, test);
}

// The folders a FROM key stands for when it holds unit ("features/*" is unit's feature).
std::optional<std::string> keyFolder(const std::string& key, const std::string& unit) {
  if (key.ends_with("/*")) {
    std::string parent = key.substr(0, key.size() - 1);
    if (!unit.starts_with(parent)) return std::nullopt;
    auto slash = unit.find('/', parent.size());
    return slash == std::string::npos ? std::nullopt : std::optional(unit.substr(0, slash));
  }
  if (holds(key, unit)) return key;
  return std::nullopt;
}

// A unit follows the line of the most specific folder that holds it (a sub-folder's
// own line replaces its parent's), plus what every "/*" line gives its members. `by`
// hears the line and target that allowed it (none for the unit's own folder).
using Allowance = std::pair<std::string, std::string>;
bool allowed(const Table& table, const std::string& unit, const std::string& include, Allowance* by = nullptr) {
  std::string own, ownKey;
  const std::vector<std::string>* ownTargets = nullptr;
  for (const auto& [key, targets] : table) {
    auto folder = keyFolder(key, unit);
    if (!folder) continue;
    if (key.ends_with("/*")) {
      for (const auto& t : targets) {
        if (holds(t, include)) {
          if (by) *by = {key, t};
          return true;
        }
      }
    }
    if (folder->size() > own.size() || (folder->size() == own.size() && !key.ends_with("/*"))) {
      own = *folder;
      ownKey = key;
      ownTargets = key.ends_with("/*") ? nullptr : &targets;
    }
  }
  if (own.empty()) return false;
  if (holds(own, include)) return true;
  if (ownTargets) {
    for (const auto& t : *ownTargets) {
      if (holds(t, include)) {
        if (by) *by = {ownKey, t};
        return true;
      }
    }
  }
  return false;
}

// The line a feature folder follows: its own, else the nearest enclosing folder's.
const std::vector<std::string>* lineOf(const Table& table, const std::string& node) {
  const std::vector<std::string>* best = nullptr;
  std::size_t length = 0;
  for (const auto& [key, targets] : table) {
    if (!key.ends_with("/*") && holds(key, node) && key.size() >= length) {
      best = &targets;
      length = key.size();
    }
  }
  return best;
}

// Depth-first search for a cycle among the "features/X: features/Y" lines. A folder
// reached also reaches the sub-folders that have lines of their own.
bool findCycle(const Table& table, const std::string& node, std::vector<std::string>& path,
               std::set<std::string>& done) {
  if (std::find(path.begin(), path.end(), node) != path.end()) {
    path.push_back(node);
    return true;
  }
  if (done.contains(node)) return false;
  path.push_back(node);
  if (const auto* line = lineOf(table, node)) {
    for (const auto& next : *line) {
      if (!next.starts_with("features/")) continue;
      if (findCycle(table, next, path, done)) return true;
      for (const auto& [key, targets] : table) {
        if (key != next && holds(next, key) && findCycle(table, key, path, done)) return true;
      }
    }
  }
  path.pop_back();
  done.insert(node);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool listUnused = std::erase(args, "--unused") > 0;
  if (args.empty()) {
    std::cerr << "usage: check_layers SOURCE_DIR [TABLE] [--unused]\n";
    return 2;
  }
  const fs::path root = args[0];
  const fs::path tableFile = args.size() > 1 ? fs::path(args[1]) : root / "testing/check_layers/layers.txt";
  std::set<Allowance> used;
  const Tables tables = readTable(tableFile);
  const Table& table = tables.allow;
  if (table.empty()) {
    std::cerr << "check-layers: no table\n";
    return 2;
  }
  int faults = 0;
  std::set<std::string> done;
  for (const auto& [key, targets] : table) {
    std::vector<std::string> path;
    if (key.starts_with("features/") && findCycle(table, key, path, done)) {
      std::string text;
      for (const auto& p : path) text += (text.empty() ? "" : " -> ") + p;
      std::cout << "cycle: " << text << "\n";
      ++faults;
      break;  // one is enough to mend first
    }
  }
  static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  for (const char* top : {"base", "engine", "platform", "host", "app"}) {
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cc")) continue;
      const std::string path = fs::relative(entry.path(), root).generic_string();
      if (isTestSource(path)) continue;
      const std::string unit = unitOf(path);
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        // A name beside the file (or "../x.h") is read as the path it points to.
        std::string target = m[1].str();
        if (fs::path beside = entry.path().parent_path() / target; fs::exists(beside)) {
          target = unitOf(fs::relative(fs::weakly_canonical(beside), fs::weakly_canonical(root)).generic_string());
        }
        Allowance by;
        const bool ok = allowed(table, unit, target, &by);
        if (ok && !by.first.empty()) used.insert(by);
        if (!ok) {
          std::cout << path << ":" << number << ": " << unit << " may not include \"" << m[1].str() << "\"\n";
          ++faults;
        } else if (auto rule = forbidden(tables.forbid, unit, target)) {
          std::cout << path << ":" << number << ": " << unit << " may not include \"" << m[1].str() << "\" (" << *rule
                    << ")\n";
          ++faults;
        }
      }
    }
  }
  if (listUnused) {
    for (const auto& [key, targets] : table)
      for (const auto& t : targets)
        if (t != key && !used.contains({key, t})) std::cout << "unused: " << key << ": " << t << "\n";
  }
  if (faults) std::cout << faults << " against " << tableFile.string() << "\n";
  return faults ? 1 : 0;
}
