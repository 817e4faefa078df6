/*
 * Pairs the season buttons with the folders of the tree and makes one row per button, in button
 * order. NodeFinder indexes the folders by token and by three forms of their label, then tries
 * these from the strictest to the loosest. Folders that no button matched follow as rows of their
 * own, in node order and with an empty link.
 */
#include "features/content/data/download_seasons.h"

#include <map>
#include <set>

#include "core/utils/pattern.h"

namespace bl {

namespace {

// Makes labels comparable: "  Season   1 " becomes "season 1".
std::string normalised(std::string_view text) {
  static const Pattern blanks(R"(\s+)");
  return lowerText(trimView(blanks.replaceAll(trimView(text), " ")));
}

std::string key(std::string_view text) { return normalised(text); }

// Drops the brackets but keeps their words: "Season 1 (2019)" becomes "season 1 2019".
std::string bare(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    if (c == '(' || c == ')' || c == '[' || c == ']') c = ' ';
  }
  return normalised(s);
}

// Drops the parenthesised words too: "Season 1 (2019)" becomes "season 1".
std::string stripped(std::string_view text) {
  static const Pattern parenthesised(R"(\([^)]*\))");
  return normalised(parenthesised.replaceAll(text, " "));
}

// Node positions by one value of each node, in node order; empty values left out.
using Index = std::map<std::string, std::vector<std::size_t>>;

Index indexBy(const std::vector<SeasonNodeRef>& nodes, std::string (*value)(const SeasonNodeRef&)) {
  Index index;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    std::string v = value(nodes[i]);
    if (!v.empty()) index[v].push_back(i);
  }
  return index;
}

// A value shared by several nodes gives none, since a guess could attach the wrong folder.
std::optional<std::size_t> onlyOne(const Index& index, const std::string& value) {
  auto it = index.find(value);
  if (it == index.end() || it->second.size() != 1) return std::nullopt;
  return it->second.front();
}

// Keeps a reference to the nodes, so the vector must outlive the finder and stay unchanged.
class NodeFinder {
 public:
  explicit NodeFinder(const std::vector<SeasonNodeRef>& nodes)
      : _nodes(nodes),
        _byToken(indexBy(nodes, [](const SeasonNodeRef& n) { return n.token.value_or(""); })),
        _byKey(indexBy(nodes, [](const SeasonNodeRef& n) { return key(n.node.label); })),
        _byBare(indexBy(nodes, [](const SeasonNodeRef& n) { return bare(n.node.label); })),
        _byStripped(indexBy(nodes, [](const SeasonNodeRef& n) { return stripped(n.node.label); })) {}

  std::optional<std::size_t> find(const SeasonButtonRef& button) const {
    if (_nodes.empty()) return std::nullopt;
    if (button.token && !button.token->empty()) {
      if (auto it = _byToken.find(*button.token); it != _byToken.end()) {
        // Several nodes may share a token: the one with the button's label wins, else the first.
        for (std::size_t i : it->second) {
          if (key(_nodes[i].node.label) == key(button.text)) return i;
        }
        return it->second.front();
      }
    }
    if (auto i = onlyOne(_byKey, key(button.text))) return i;
    if (auto i = onlyOne(_byBare, bare(button.text))) return i;
    return onlyOne(_byStripped, stripped(button.text));
  }

 private:
  const std::vector<SeasonNodeRef>& _nodes;
  Index _byToken, _byKey, _byBare, _byStripped;
};

}  // namespace

std::vector<DownloadSeason> matchSeasonRows(const std::vector<SeasonButtonRef>& buttons,
                                            const std::vector<SeasonNodeRef>& nodes) {
  const NodeFinder finder(nodes);
  std::vector<DownloadSeason> seasons;
  // Holds node positions, so two buttons may share a node without it being listed again below.
  std::set<std::size_t> found;
  for (const auto& b : buttons) {
    DownloadSeason s{.label = b.text, .url = b.url};
    if (auto i = finder.find(b)) {
      s.node = nodes[*i].node;
      found.insert(*i);
    }
    seasons.push_back(std::move(s));
  }
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    if (!found.contains(i)) seasons.push_back({.label = nodes[i].node.label, .url = "", .node = nodes[i].node});
  }
  return seasons;
}

}  // namespace bl
