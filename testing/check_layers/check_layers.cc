// check-layers: every #include "..." of the program's sources against the
// table in layers.txt. Prints each include that the table does not allow and
// each cycle among the features, and fails when there is any.
//
//   check_layers SOURCE_DIR [TABLE]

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

Table readTable(const fs::path& file) {
  Table table;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream to(line.substr(colon + 1));
    std::string from = line.substr(0, colon), target;
    from.erase(std::remove_if(from.begin(), from.end(), ::isspace), from.end());
    auto& list = table[from];
    while (to >> target) list.push_back(target);
  }
  return table;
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
  static const std::regex test(R"((_test\.cc|_fuzz\.cc|_checks\.h|_fixture\.h|_for_test\.h)$)");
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
// own line replaces its parent's), plus what every "/*" line gives its members.
bool allowed(const Table& table, const std::string& unit, const std::string& include) {
  std::string own;
  const std::vector<std::string>* ownTargets = nullptr;
  for (const auto& [key, targets] : table) {
    auto folder = keyFolder(key, unit);
    if (!folder) continue;
    if (key.ends_with("/*")) {
      for (const auto& t : targets) {
        if (holds(t, include)) return true;
      }
    }
    if (folder->size() > own.size() || (folder->size() == own.size() && !key.ends_with("/*"))) {
      own = *folder;
      ownTargets = key.ends_with("/*") ? nullptr : &targets;
    }
  }
  if (own.empty()) return false;
  if (holds(own, include)) return true;
  if (ownTargets) {
    for (const auto& t : *ownTargets) {
      if (holds(t, include)) return true;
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
  if (argc < 2) {
    std::cerr << "usage: check_layers SOURCE_DIR [TABLE]\n";
    return 2;
  }
  const fs::path root = argv[1];
  const fs::path tableFile = argc > 2 ? fs::path(argv[2]) : root / "testing/check_layers/layers.txt";
  const Table table = readTable(tableFile);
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
        if (!allowed(table, unit, target)) {
          std::cout << path << ":" << number << ": " << unit << " may not include \"" << m[1].str() << "\"\n";
          ++faults;
        }
      }
    }
  }
  if (faults) std::cout << faults << " against " << tableFile.string() << "\n";
  return faults ? 1 : 0;
}
