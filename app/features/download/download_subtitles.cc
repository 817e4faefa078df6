/*
 * Stores WebVTT copies for finished videos and finds them again purely from their file names;
 * there is no separate index. keyFor ties a copy to a video by name stem and byte size, keep
 * writes under that key, and _copyAt parses names back into entries for list, kept, saved and
 * filesForAll. A key needs the video on disk, so files to clean up must be collected before the
 * video is deleted. Fitted copies take precedence over loose ones throughout.
 */
#include "features/download/download_subtitles.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "core/storage/app_storage.h"
#include "core/utils/pattern.h"
#include "features/download/download_location.h"
#include "features/download/download_manager.h"
#include "features/download/download_subtitles_internals.h"
#include "features/download/whole_file.h"
#include "features/player/data/episode_numbering.h"
#include "features/player/data/subtitle_language_prefs.h"

namespace bl {

namespace fs = std::filesystem;

namespace {

// The language becomes part of a file name, so the whole text must match: "eng" and "eng-2" pass,
// while anything with a slash or a further dot fails.
const Pattern& languagePattern() {
  static const Pattern p(R"(^[a-z]{2,3}(?:-\d+)?$)");
  return p;
}

// At least one character, then a dot and the size: "Film.1000" passes, ".1000" does not.
const Pattern& keyPattern() {
  static const Pattern p(R"(.\.\d+$)");
  return p;
}

std::string fittedName(const std::string& key, const std::string& language) { return key + "." + language + ".vtt"; }
std::string looseName(const std::string& key, const std::string& language) {
  return key + "." + language + ".loose.vtt";
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::optional<std::string> readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

std::string SubtitleKeeping::stemOf(const std::string& videoPath) {
  // Without a slash rfind gives npos, and adding 1 wraps to 0, so the whole path is taken as the
  // name.
  std::string name = videoPath.substr(videoPath.rfind('/') + 1);
  if (auto dot = name.rfind('.'); dot != std::string::npos && dot != 0) name.resize(dot);
  return DownloadLocation::cleanFileName(name, "video");
}

std::vector<KeptSubtitleEntry> SubtitleKeeping::list(const std::string& folder) {
  std::vector<KeptSubtitleEntry> out;
  std::error_code ec;
  // A folder that cannot be opened gives an empty list, and an error on the way ends the walk with
  // what was found so far.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    // is_regular_file follows links, so links are ruled out separately.
    if (!it->is_regular_file(ec) || it->is_symlink(ec)) continue;
    if (auto e = DownloadSubtitles::_copyAt(folder, it->path().filename().string())) out.push_back(std::move(*e));
  }
  return out;
}

std::vector<KeptSubtitleEntry> SubtitleKeeping::kept(const std::string& videoPath) {
  auto key = DownloadSubtitles::keyFor(videoPath);
  auto folder = DownloadSubtitles::_folder();
  if (!key || !folder) return {};
  std::vector<KeptSubtitleEntry> copies;
  for (auto& e : list(*folder))
    if (!e.part && !e.done && e.key == *key) copies.push_back(std::move(e));
  return copies;
}

std::optional<std::string> DownloadSubtitles::_folder() {
  auto dir = AppStorage::supportDir(kFolder);
  if (!dir) return std::nullopt;
  return dir->string();
}

// A "Film.mkv" of 1000 bytes gives "Film.1000". A missing file has no key, and a file that changes
// size gets a new one, leaving its old copies unmatched.
std::optional<std::string> DownloadSubtitles::keyFor(const std::string& videoPath) {
  std::error_code ec;
  if (!fs::is_regular_file(videoPath, ec)) return std::nullopt;
  auto size = fs::file_size(videoPath, ec);
  if (ec) return std::nullopt;
  return SubtitleKeeping::stemOf(videoPath) + "." + std::to_string(size);
}

// Takes the name apart from the right. "Film.1000.eng.loose.vtt.3.part" loses ".part" and the
// number 3, then ".vtt" and ".loose", leaving language "eng" and key "Film.1000". Names that do
// not fit give none, so stray files are ignored.
std::optional<KeptSubtitleEntry> DownloadSubtitles::_copyAt(const std::string& folder, const std::string& name) {
  KeptSubtitleEntry e{.file = folder + "/" + name};
  std::string rest = name;
  if (rest.ends_with(".done")) {
    rest.resize(rest.size() - 5);
    if (!keyPattern().test(rest)) return std::nullopt;
    e.done = true;
    e.key = rest;
    return e;
  }
  if (rest.ends_with(".part")) {
    rest.resize(rest.size() - 5);
    auto dot = rest.rfind('.');
    if (dot == std::string::npos || !parseIntText(std::string_view(rest).substr(dot + 1))) return std::nullopt;
    rest.resize(dot);
    e.part = true;
  }
  if (!rest.ends_with(".vtt")) return std::nullopt;
  rest.resize(rest.size() - 4);
  e.fitted = !rest.ends_with(".loose");
  if (!e.fitted) rest.resize(rest.size() - 6);
  auto dot = rest.rfind('.');
  // A dot in first place would leave an empty key.
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  e.language = rest.substr(dot + 1);
  if (!languagePattern().test(e.language)) return std::nullopt;
  e.key = rest.substr(0, dot);
  return e;
}

bool DownloadSubtitles::keep(const std::string& videoPath, const std::string& language, const std::string& vtt,
                             bool fitted) {
  if (!languagePattern().test(language) || !trimView(vtt).starts_with("WEBVTT")) return false;
  auto key = keyFor(videoPath);
  auto folder = _folder();
  if (!key || !folder) return false;
  const std::string fittedPath = *folder + "/" + fittedName(*key, language);
  const std::string loosePath = *folder + "/" + looseName(*key, language);
  const std::string& target = fitted ? fittedPath : loosePath;
  // A fitted copy blocks any further write for its language, while a loose one blocks just another
  // loose one, so a fitted text can still replace it.
  if (exists(fittedPath) || (!fitted && exists(loosePath))) return false;
  try {
    writeWholeFile(target, target + "." + std::to_string(SubtitleKeeping::nextPart()) + ".part", vtt);
  } catch (const std::system_error& e) {
    AppStorage::noteRefusal(e.what());
    return false;
  }
  std::error_code ec;
  // The loose copy goes after the fitted one is in place, so a failed write loses nothing. If the
  // removal fails, saved still prefers the fitted copy.
  if (fitted) fs::remove(loosePath, ec);
  return true;
}

base::Task<bool> DownloadSubtitles::keepForDownload(std::string videoPath, std::string language, std::string vtt,
                                                    bool fitted) {
  auto tasks = co_await DownloadManager::engineTasks();
  if (!tasks) co_return false;
  // Paths are compared as plain text, so videoPath must be spelled as the task's folder, a slash
  // and its file name.
  bool ours = std::any_of(tasks->begin(), tasks->end(), [&](const TransferTask& t) {
    return t.status == TransferStatus::complete && t.fileName && t.folder + "/" + *t.fileName == videoPath;
  });
  co_return ours&& keep(videoPath, language, vtt, fitted);
}

std::vector<CatalogueSubTrack> DownloadSubtitles::saved(const std::string& videoPath) {
  std::vector<KeptSubtitleEntry> chosen;
  for (auto& copy : SubtitleKeeping::kept(videoPath)) {
    // One copy per language: directory order does not matter, because a fitted copy replaces a
    // loose one already chosen.
    auto same = std::find_if(chosen.begin(), chosen.end(),
                             [&](const KeptSubtitleEntry& c) { return c.language == copy.language; });
    if (same == chosen.end())
      chosen.push_back(std::move(copy));
    else if (copy.fitted && !same->fitted)
      *same = std::move(copy);
  }
  std::vector<CatalogueSubTrack> tracks;
  for (const auto& copy : chosen) {
    auto text = readText(copy.file);
    // A copy that cannot be read is still listed, without a last cue time. A loose copy's timing
    // is marked unknown rather than wrong.
    tracks.push_back(CatalogueSubTrack{.key = "file:" + copy.file,
                                       .language = copy.language,
                                       .label = catalogueSubName(copy.language),
                                       .lastCueMs = text ? lastCueMs(*text) : std::nullopt,
                                       .tidy = true,
                                       .synced = copy.fitted ? std::optional<bool>(true) : std::nullopt});
  }
  return orderCatalogueSubs(std::move(tracks));
}

// Hours are optional in a cue time: an end of 01:02:03.500 gives 3,600,000 + 120,000 + 3,000 + 500
// = 3,723,500. The largest end wins, so cues may be out of order; a text without cues gives none.
std::optional<std::int64_t> DownloadSubtitles::lastCueMs(std::string_view vtt) {
  static const Pattern cueEnd(R"(-->\s*(?:(\d+):)?(\d{1,2}):(\d{2})[.,](\d{3}))");
  std::optional<std::int64_t> last;
  for (const auto& m : cueEnd.findAll(vtt)) {
    auto part = [&](std::size_t i) { return m.group(i) ? parseIntText(*m.group(i)).value_or(0) : 0; };
    std::int64_t ms = part(1) * 3'600'000 + part(2) * 60'000 + part(3) * 1000 + part(4);
    last = std::max(last.value_or(ms), ms);
  }
  return last;
}

base::Task<std::vector<std::string>> DownloadSubtitles::filesForAll(std::vector<std::string> videoPaths,
                                                                    std::vector<std::string> spare) {
  std::set<std::string> keys;
  for (const auto& path : videoPaths)
    if (auto key = keyFor(path)) keys.insert(*key);
  // Spared keys are taken out last, so a key shared by a removed and a remaining video keeps its
  // files.
  for (const auto& path : spare)
    if (auto key = keyFor(path)) keys.erase(*key);
  auto folder = _folder();
  std::vector<std::string> files;
  if (keys.empty() || !folder) co_return files;
  // Part files and done marks carry the key as well, so they are collected along with the copies.
  for (const auto& e : SubtitleKeeping::list(*folder))
    if (keys.contains(e.key)) files.push_back(e.file);
  co_return files;
}

std::vector<CatalogueSubTrack> DownloadSubtitles::wantedTracks(const std::vector<CatalogueSubTrack>& tracks,
                                                               const std::optional<std::string>& choice,
                                                               const std::vector<std::string>& languages) {
  // Tracks known to be out of step are dropped, but those with unknown timing stay in.
  std::vector<CatalogueSubTrack> candidates;
  for (const auto& t : tracks)
    if (!t.onDemand && t.synced != false) candidates.push_back(t);
  std::vector<CatalogueSubTrack> taken;
  // The one way into the result: it enforces the limit of four and one track per language. Earlier
  // calls win, so the viewer's choice comes first, then the listed languages in order, then the
  // general pick.
  auto take = [&](const CatalogueSubTrack* t) {
    if (!t || taken.size() >= kLanguagesPerVideo) return;
    for (const auto& x : taken)
      if (sameCatalogueLanguage(x.language, t->language)) return;
    taken.push_back(*t);
  };
  if (choice) {
    auto it = std::find_if(candidates.begin(), candidates.end(),
                           [&](const CatalogueSubTrack& c) { return sameCatalogueLanguage(c.language, *choice); });
    if (it != candidates.end()) take(&*it);
  }
  std::vector<std::string> candidateLanguages;
  for (const auto& c : candidates) candidateLanguages.push_back(c.language);
  for (const auto& language : languages) {
    // Asking for one language at a time keeps the caller's order; a negative index means no
    // candidate has it.
    int i = pickByLanguage(candidateLanguages, {language});
    if (i >= 0) take(&candidates[static_cast<std::size_t>(i)]);
  }
  auto fallback = pickCatalogueSub(candidates);
  if (fallback) take(&*fallback);
  return taken;
}

}  // namespace bl
