/*
 * Holds the choices behind picking a release, without any fetching of its own. For a film, the
 * files lead to a quality, then an audio language, then the best ranked file; each choice
 * recomputes those after it. For a series, season rows are grouped, a group offers copies, and a
 * copy's episodes can be ticked. The caller supplies the data: pickGroup() names the nodes whose
 * children are needed, setChildren() stores them and copiesLoaded() picks the default copy.
 * steps() derives from this state which screens have a real choice.
 */
#include "features/content/data/release_picker.h"

#include <algorithm>

#include "core/i18n/tr.h"
#include "core/utils/pattern.h"
#include "features/content/data/download_sheet_filters.h"

namespace bl {

namespace {

std::string nodeId(const std::optional<DownloadNode>& n) { return n ? n->buttonId : std::string(); }

// "SPECIALS" becomes "Specials"; a blank label comes back unchanged.
std::string sentenceCase(std::string_view text) {
  const std::string s = lowerText(trimView(text));
  if (s.empty()) return std::string(text);
  return upperText(s.substr(0, 1)) + s.substr(1);
}

// Reads "Season 02", "Saison.2" and "S02" all as 2. The word forms fill group 1, the short form
// group 2; leading zeros are skipped, yet "S00" still gives 0. A label without a season mark gives
// none.
std::optional<std::int64_t> seasonNumberOf(std::string_view label) {
  static const Pattern season(R"((?:season|saison)\s*[._-]?\s*0*(\d{1,3})|\bs0*(\d{1,3})\b)", Pattern::kCaseless);
  auto m = season.find(label);
  if (!m) return std::nullopt;
  auto digits = m->group(1);
  if (!digits) digits = m->group(2);
  return digits ? parseIntText(*digits) : std::nullopt;
}

}  // namespace

bool ReleaseCopy::operator==(const ReleaseCopy& o) const {
  // nodeId() is empty for a missing node too, so has_value() is compared to tell that apart from a
  // node with an empty id.
  return season.label == o.season.label && season.url == o.season.url && nodeId(node) == nodeId(o.node) &&
         node.has_value() == o.node.has_value();
}

// Gives for example "-1001:42:7", or "null:null:7" without a post, so a missing id cannot be
// mistaken for a real one.
std::string releaseFileKey(const DownloadFile& f) {
  auto part = [](const std::optional<std::int64_t>& v) { return v ? std::to_string(*v) : std::string("null"); };
  return part(f.channelId) + ":" + part(f.messageId) + ":" + std::to_string(f.id);
}

bool hasPost(const DownloadFile& f) { return f.channelId && f.messageId; }

// Strips the season mark and tidies the rest: "Season 2 [1080p_WEB]" loses the mark and the
// brackets, the underscore becomes a dot, and "1080p · WEB" remains. A label that is nothing but
// the mark, such as "S02", is returned whole.
std::string copyLabelOf(std::string_view label) {
  static const Pattern seasonMark(R"((?:season|saison)\s*[._-]?\s*\d{1,3}|\bs\d{1,3}\b)", Pattern::kCaseless);
  static const Pattern brackets(R"([()\[\]])");
  static const Pattern separators(R"(\s*[_/|]\s*)");
  static const Pattern blanks(R"(\s+)");
  static const Pattern ends(R"(^[\s·-]+|[\s·-]+$)");
  std::string s = seasonMark.replaceFirst(label, "");
  s = brackets.replaceAll(s, " ");
  s = separators.replaceAll(s, " · ");
  s = blanks.replaceAll(s, " ");
  s = trimText(ends.replaceAll(s, ""));
  return s.empty() ? std::string(label) : s;
}

// Merges rows of the same season, so "S01 720p" and "Season 1 1080p" end up in one group. Rows
// without a node are left out. Numbered groups come first in ascending order, named ones after
// them in the order first seen.
std::vector<SeasonGroup> seasonGroupsOf(const std::vector<DownloadSeason>& rows) {
  std::vector<std::string> order;
  std::map<std::string, SeasonGroup> byKey;
  for (const auto& row : rows) {
    if (!row.node) continue;
    const auto number = seasonNumberOf(row.label);
    // The prefixes keep a label that is just "1" apart from season number 1.
    const std::string key = number ? "n:" + std::to_string(*number) : "x:" + row.label;
    auto [it, added] = byKey.try_emplace(key);
    if (added) {
      order.push_back(key);
      it->second.number = number;
      it->second.label = number ? trf("Season {0}", {*number}) : sentenceCase(row.label);
    }
    it->second.seasons.push_back(row);
  }
  std::vector<SeasonGroup> numbered, named;
  for (const auto& key : order) (byKey[key].number ? numbered : named).push_back(byKey[key]);
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const SeasonGroup& a, const SeasonGroup& b) { return *a.number < *b.number; });
  numbered.insert(numbered.end(), named.begin(), named.end());
  return numbered;
}

// Blank and unknown codes share one "Not stated" entry, and a file without languages gets it too,
// so the result is never empty and each file can be found under some audio.
std::vector<std::string> pickerLanguagesOf(const DownloadFile& f) {
  std::vector<std::string> out;
  for (const auto& raw : f.languages) {
    std::string l = trimText(raw);
    const std::string low = lowerText(l);
    if (low.empty() || low == "und" || low == "undetermined" || low == "unknown") l = "Not stated";
    if (std::find(out.begin(), out.end(), l) == out.end()) out.push_back(l);
  }
  if (out.empty()) out.emplace_back("Not stated");
  return out;
}

// Divides by 1024 up to TB and shows one decimal below 100: 1536 gives "1.5 KB" and 157286400
// gives "150 MB". Bytes have no decimal, and a negative size counts as 0.
std::string pickerSizeText(std::int64_t bytes) {
  static const char* const kUnits[] = {"B", "KB", "MB", "GB", "TB"};
  double value = static_cast<double>(std::max<std::int64_t>(bytes, 0));
  int unit = 0;
  while (value >= 1024 && unit < 4) {
    value /= 1024;
    ++unit;
  }
  const bool decimal = unit > 0 && value < 100;
  std::string text = fixedText(value, decimal ? 1 : 0);
  return text + " " + kUnits[unit];
}

// ---------------------------------------------------------------- a film

void ReleasePicker::setFiles(std::vector<DownloadFile> files) {
  // Films keep only files with both post ids, so no quality, audio or copy is offered for a file
  // without them.
  std::erase_if(files, [](const DownloadFile& f) { return !hasPost(f); });
  _files = std::move(files);
  _quality = defaultQuality(_files);
  // Without a default, the first of the sorted qualities, the tallest, is taken. It must be set
  // before _pickAudio(), which reads it.
  if (!_quality) {
    auto all = qualities();
    if (!all.empty()) _quality = all.front();
  }
  _pickAudio();
  _step = steps().front();
}

std::vector<std::string> ReleasePicker::qualities() const {
  std::vector<std::string> out;
  for (const auto& f : _files) {
    if (std::find(out.begin(), out.end(), f.resolutionLabel) == out.end()) out.push_back(f.resolutionLabel);
  }
  // The stable sort leaves labels of equal height in the order the files brought them.
  std::stable_sort(out.begin(), out.end(),
                   [](const std::string& a, const std::string& b) { return qualityHeight(a) > qualityHeight(b); });
  return out;
}

std::vector<DownloadFile> ReleasePicker::atQuality(const std::string& quality) const {
  std::vector<DownloadFile> out;
  for (const auto& f : _files)
    if (f.resolutionLabel == quality) out.push_back(f);
  return out;
}

// Orders languages by how many files carry them. Files with English, English and French give
// English 2, French 1; ties keep the order first seen. A file with several languages counts once
// for each.
std::vector<std::string> ReleasePicker::audiosAt(const std::optional<std::string>& quality) const {
  if (!quality) return {};
  std::vector<std::pair<std::string, int>> counts;
  for (const auto& f : atQuality(*quality)) {
    for (const auto& l : pickerLanguagesOf(f)) {
      auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == l; });
      if (it == counts.end())
        counts.emplace_back(l, 1);
      else
        ++it->second;
    }
  }
  std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::vector<std::string> out;
  for (const auto& c : counts) out.push_back(c.first);
  return out;
}

std::vector<DownloadFile> ReleasePicker::copies() const {
  if (!_quality) return {};
  auto files = atQuality(*_quality);
  // The same limit as the audio step in steps(): with a single language there is nothing to
  // choose, so no filter applies.
  if (audiosAt(_quality).size() >= 2) {
    std::erase_if(files, [&](const DownloadFile& f) {
      auto langs = pickerLanguagesOf(f);
      return !_audio || std::find(langs.begin(), langs.end(), *_audio) == langs.end();
    });
  }
  if (files.empty()) return files;
  return rankedForDownload(files, _runtime);
}

// Keeps the earlier audio when the new quality still has it, else takes the most common one. The
// audio has to be settled before copies(), which filters by it.
void ReleasePicker::_pickAudio() {
  auto audios = audiosAt(_quality);
  if (!_audio || std::find(audios.begin(), audios.end(), *_audio) == audios.end())
    _audio = audios.empty() ? std::nullopt : std::optional<std::string>(audios.front());
  auto c = copies();
  _file = c.empty() ? std::nullopt : std::optional<DownloadFile>(c.front());
}

void ReleasePicker::chooseQuality(std::string quality) {
  _quality = std::move(quality);
  _pickAudio();
}

// The value is not checked: where several languages exist, one that is not among them leaves no
// copies and so no file.
void ReleasePicker::chooseAudio(std::string audio) {
  _audio = std::move(audio);
  auto c = copies();
  _file = c.empty() ? std::nullopt : std::optional<DownloadFile>(c.front());
}

// ---------------------------------------------------------------- a series

void ReleasePicker::setSeasons(const std::vector<DownloadSeason>& rows) { _groups = seasonGroupsOf(rows); }

// Selects a group and returns the nodes whose children are not stored yet, each once. The default
// copy comes from what is known so far; copiesLoaded() picks again when the children are in. No
// group clears the copy and asks for nothing.
std::vector<DownloadNode> ReleasePicker::pickGroup(std::optional<SeasonGroup> group) {
  _group = std::move(group);
  _copy = _defaultCopy();
  if (!_group) return {};
  std::vector<DownloadNode> wanted;
  for (const auto& row : _group->seasons) {
    if (!row.node || _children.contains(row.node->buttonId)) continue;
    // Several rows of a group can lead to the same node, which needs only one fetch.
    const bool listed = std::any_of(wanted.begin(), wanted.end(),
                                    [&](const DownloadNode& n) { return n.buttonId == row.node->buttonId; });
    if (!listed) wanted.push_back(*row.node);
  }
  return wanted;
}

// An empty list is stored as well: pickGroup() then does not ask again, and copyOptions() offers
// the row itself. The chosen copy is not touched here.
void ReleasePicker::setChildren(const std::string& buttonId, std::vector<DownloadNode> children) {
  _children[buttonId] = std::move(children);
}

void ReleasePicker::copiesLoaded() {
  _copiesLoading = false;
  _copy = _defaultCopy();
}

// Each row gives its node's children when there are any, otherwise the row itself. A node id is
// offered once, even if several rows lead to it.
std::vector<ReleaseCopy> ReleasePicker::copyOptions() const {
  std::vector<ReleaseCopy> out;
  if (!_group) return out;
  std::set<std::string> offered;
  for (const auto& row : _group->seasons) {
    // end() stands both for a row without a node and for children not stored, so the test below
    // covers the two together.
    auto kids = row.node ? _children.find(row.node->buttonId) : _children.end();
    if (kids != _children.end() && !kids->second.empty()) {
      for (const auto& child : kids->second) {
        if (offered.insert(child.buttonId).second)
          out.push_back({.season = row, .label = copyLabelOf(child.label), .node = child});
      }
    } else if (!row.node) {
      out.push_back({.season = row, .label = copyLabelOf(row.label), .node = std::nullopt});
    } else if (offered.insert(row.node->buttonId).second) {
      // One option then stands for all rows sharing the node, so the node's own label is used and
      // not that of the first row.
      const auto sharing = std::count_if(_group->seasons.begin(), _group->seasons.end(), [&](const DownloadSeason& s) {
        return s.node && s.node->buttonId == row.node->buttonId;
      });
      out.push_back({.season = row, .label = copyLabelOf(sharing > 1 ? row.node->label : row.label), .node = row.node});
    }
  }
  return out;
}

// Prefers the first label containing "720": of "1080p · WEB" and "720p · WEB" it takes the second.
// Without such a label the first option is used.
std::optional<ReleaseCopy> ReleasePicker::_defaultCopy() const {
  auto options = copyOptions();
  for (const auto& c : options)
    if (contains(c.label, "720")) return c;
  if (options.empty()) return std::nullopt;
  return options.front();
}

void ReleasePicker::setEpisodes(std::vector<DownloadFile> files, std::set<std::string> ownedKeys,
                                std::set<std::string> downloadingKeys) {
  _episodes = std::move(files);
  _owned = std::move(ownedKeys);
  _downloading = std::move(downloadingKeys);
  // Old ticks are dropped, then every episode with a post that is neither owned nor downloading is
  // ticked.
  _picked.clear();
  for (const auto& f : _episodes) {
    const std::string k = releaseFileKey(f);
    if (hasPost(f) && !_owned.contains(k) && !_downloading.contains(k)) _picked.insert(k);
  }
}

void ReleasePicker::toggle(const DownloadFile& file) {
  if (!hasPost(file)) return;
  const std::string k = releaseFileKey(file);
  // erase() returns 0 when the key was not ticked, and only then is it added.
  if (!_picked.erase(k)) _picked.insert(k);
}

// Normally the episodes neither owned nor downloading. When none of those is left, it returns all
// with a post, so that they can still be selected again.
std::set<std::string> ReleasePicker::selectableKeys() const {
  std::set<std::string> free, all;
  for (const auto& f : _episodes) {
    if (!hasPost(f)) continue;
    const std::string k = releaseFileKey(f);
    all.insert(k);
    if (!_owned.contains(k) && !_downloading.contains(k)) free.insert(k);
  }
  return free.empty() ? all : free;
}

bool ReleasePicker::allSelected() const {
  const auto selectable = selectableKeys();
  // Equal size plus full membership means equal sets. With three free episodes, ticking an owned
  // one as well makes 4 against 3, which is not "all". Nothing selectable and nothing ticked
  // counts as all selected.
  return _picked.size() == selectable.size() &&
         std::all_of(selectable.begin(), selectable.end(), [&](const auto& k) { return _picked.contains(k); });
}

std::vector<DownloadFile> ReleasePicker::chosenEpisodes() const {
  std::vector<DownloadFile> out;
  // Walking the episodes keeps their listed order, which the set of keys would lose.
  for (const auto& f : _episodes)
    if (picked(f)) out.push_back(f);
  return out;
}

std::optional<std::string> ReleasePicker::seasonLabel() const {
  if (!_copy) return std::nullopt;
  // Comes from the row behind the chosen copy, not from the group's tidied label.
  return _copy->season.label;
}

// ---------------------------------------------------------------- steps

std::vector<ReleaseStep> ReleasePicker::steps() const {
  // A step appears only when it has more than one option, but the last one is always there, so
  // front() on the result is valid.
  std::vector<ReleaseStep> out;
  if (_series) {
    if (_groups.size() > 1) out.push_back(ReleaseStep::season);
    // While copies load their number is not known, so the step stays until copiesLoaded().
    if (_copiesLoading || copyOptions().size() > 1) out.push_back(ReleaseStep::copy);
    out.push_back(ReleaseStep::episodes);
  } else {
    if (qualities().size() > 1) out.push_back(ReleaseStep::quality);
    if (audiosAt(_quality).size() > 1) out.push_back(ReleaseStep::audio);
    out.push_back(ReleaseStep::file);
  }
  return out;
}

// Moves on when the current step has vanished, and returns true only if that move lands on the
// episodes. Example: one season on the copy step, and loading finds a single copy; only episodes
// remains, so it moves there and returns true.
bool ReleasePicker::settleStep() {
  const auto all = steps();
  if (std::find(all.begin(), all.end(), _step) != all.end()) return false;
  _step = all.front();
  return _step == ReleaseStep::episodes;
}

}  // namespace bl
