/*
 * Decides where downloads are stored and turns titles and names into ones a disk accepts. The root
 * is the viewer's choice if there is one, else a default worked out from the platform's folders;
 * load() reads the choice once and the resolving calls go through it. Choosing another root saves
 * it, tells listeners and moves finished downloads from the old root. The cleaning helpers work on
 * UTF-8 bytes, and the order of their steps matters.
 */
#include "download_location.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "base/async/clock.h"
#include "base/log/log.h"
#include "core/file_pick.h"
#include "core/i18n/tr.h"
#include "core/storage/app_storage.h"
#include "core/telemetry/qoe_fault.h"
#include "core/utils/pattern.h"
#include "features/download/shared_run.h"
#include "platform/picker/picker.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace fs = std::filesystem;

namespace {

std::unique_ptr<DownloadLocation>& slot() {
  static std::unique_ptr<DownloadLocation> s;
  return s;
}

SharedRun& migration() {
  static SharedRun run;
  return run;
}

// A fixed ASCII set: independent of the locale, and valid for the negative char values that UTF-8
// bytes can have.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Windows drops dots and spaces at the end of a name, so the name on disk would differ from the
// one stored. "Show. ." becomes "Show".
std::string stripTrailingDotsAndSpace(std::string s) {
  while (!s.empty() && (s.back() == '.' || isSpace(s.back()))) s.pop_back();
  return s;
}

// Control characters (C0, DEL, and C1 written in UTF-8) have no place in a
// name on disk: a NUL would cut the name there and lose its extension.
std::string withoutControls(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7f) continue;
    // C1 controls are 0xC2 followed by 0x80 to 0x9F, which the mask picks out; 0xC2 0xA0, the
    // no-break space, is kept.
    if (c == 0xc2 && i + 1 < s.size() && (static_cast<unsigned char>(s[i + 1]) & 0xe0) == 0x80) {
      ++i;
      continue;
    }
    out.push_back(s[i]);
  }
  return out;
}

// A name that begins with a dot would be a hidden file.
std::string stripLeadingDotsAndSpace(std::string s) {
  std::size_t n = 0;
  while (n < s.size() && (s[n] == '.' || isSpace(s[n]))) ++n;
  return s.substr(n);
}

// "con.txt" becomes "_con.txt". An empty name is not reserved and stays empty, which callers rely
// on to detect it.
std::string withReservedGuard(std::string s) { return DownloadLocation::isWindowsReservedName(s) ? "_" + s : s; }

// Cuts to n UTF-16 code units without splitting a character.
std::string firstUtf16Units(const std::string& s, std::size_t n) {
  std::size_t units = 0, i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // A four-byte character is a surrogate pair in UTF-16. After 79 units with a limit of 80, an
    // emoji would make 81, so it is left out whole.
    std::size_t u = len == 4 ? 2 : 1;
    if (units + u > n) break;
    units += u;
    i += len;
  }
  return s.substr(0, i);
}

// A variable that is set but empty counts as not set.
std::optional<std::string> nonEmptyEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return std::string(v);
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

DownloadLocation& DownloadLocation::instance() {
  auto& s = slot();
  if (!s) s.reset(new DownloadLocation());
  return *s;
}

void DownloadLocation::resetForTest() {
  slot().reset();
  // The migration run lives outside the instance, so it has to be reset on its own.
  migration().reset();
}

base::Task<> DownloadLocation::load() {
  if (_loaded) co_return;
  // Later choices are put into _chosen directly by choose(), so one read per instance is enough.
  _loaded = true;
  if (auto prefs = AppStorage::prefs()) _chosen = prefs->getString(kRootKey);
  notify();
  // Called for its effect: it stores the default, which the const display methods can then show
  // without asking storage.
  _defaultRoot();
}

std::string DownloadLocation::_defaultRoot() {
  std::string root;
  if (auto d = AppStorage::downloads())
    root = (*d / "Brisalune").string();
  else if (auto docs = AppStorage::documents())
    root = (*docs / "Brisalune").string();
  else
    root = _defaultRootSync();
  // An unset optional differs from any string, so the first result always notifies; later ones do
  // so only when the folder has changed.
  if (root != _resolvedDefault) {
    _resolvedDefault = root;
    notify();
  }
  return root;
}

// Stays usable before load(): until a default has been stored, it answers from HOME alone, or with
// a relative name.
std::string DownloadLocation::_defaultRootSync() const {
  if (_resolvedDefault) return *_resolvedDefault;
  if (auto home = nonEmptyEnv("HOME")) return *home + "/Downloads/Brisalune";
  return "Brisalune";
}

base::Task<std::string> DownloadLocation::resolveRoot() {
  co_await load();
  // An empty stored choice counts as none.
  std::string root = _chosen && !_chosen->empty() ? *_chosen : _defaultRoot();
  AppStorage::ensureSync(root);
  co_return root;
}

base::Task<std::string> DownloadLocation::resolveFor(bool isSeries, std::optional<std::string> title) {
  std::string root = co_await resolveRoot();
  if (!isSeries) co_return root;
  std::optional<std::string> name = sanitizeFolderName(title ? std::optional<std::string_view>(*title) : std::nullopt);
  // A series whose title leaves no usable name goes straight into the root, like a film.
  if (!name) co_return root;
  std::string folder = joinPath(root, *name);
  AppStorage::ensureSync(folder);
  co_return folder;
}

// "What If...?" becomes "What If": the question mark turns into a space, which is trimmed, and
// then the dots fall away. A title of nothing but dots ends up empty and gives none, so ".." can
// never lead to the parent folder.
std::optional<std::string> DownloadLocation::sanitizeFolderName(std::optional<std::string_view> title) {
  if (!title) return std::nullopt;
  std::string s = trimText(withoutControls(*title));
  if (s.empty()) return std::nullopt;
  for (char& c : s)
    if (std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) c = ' ';
  static const Pattern spaces("\\s+");
  s = trimText(spaces.replaceAll(s, " "));
  if (s.empty()) return std::nullopt;
  std::string cut = firstUtf16Units(s, 80);
  if (cut.size() < s.size()) s = trimText(cut);
  // Comes after the cut, since cutting can leave a dot at the end or a reserved word as the whole
  // name.
  s = withReservedGuard(stripTrailingDotsAndSpace(std::move(s)));
  if (s.empty()) return std::nullopt;
  return s;
}

std::string DownloadLocation::sanitizeFileName(std::string_view name) { return cleanFileName(name, "subtitles.vtt"); }

// Unlike in folder names, forbidden characters become underscores and the length is not limited:
// "..a/b?.vtt." becomes "a_b_.vtt". The fallback name is returned as given, without cleaning.
std::string DownloadLocation::cleanFileName(std::string_view name, std::string_view whenEmpty) {
  std::string s = withoutControls(name);
  for (char& c : s)
    if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '_';
  s = withReservedGuard(stripTrailingDotsAndSpace(stripLeadingDotsAndSpace(trimText(s))));
  return s.empty() ? std::string(whenEmpty) : s;
}

bool DownloadLocation::isWindowsReservedName(std::string_view name) {
  // Windows reserves the word whatever extension follows, so only the part before the first dot is
  // tested: "nul.tar.gz" is reserved, "COM10" is not.
  std::string_view stem = name.substr(0, name.find('.'));
  while (!stem.empty() && isSpace(stem.back())) stem.remove_suffix(1);
  static const Pattern reserved("^(?:CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])$", Pattern::kCaseless);
  return reserved.test(stem);
}

bool DownloadLocation::folderReady(const std::string& path) {
  static const Pattern drive("^[A-Za-z]:[\\\\/]");
  bool absolute = startsWith(path, "/") || drive.test(path) || startsWith(path, "\\\\");
  // A relative path would land in whatever the working directory is, so it is refused before
  // anything is created.
  if (!absolute) return false;
  std::error_code ec;
  fs::create_directories(path, ec);
  // The answer is what is there now, not whether the creation worked: a folder that already
  // existed is ready, a plain file of that name is not.
  return fs::is_directory(path, ec);
}

std::string DownloadLocation::shortLabel(std::string_view path) {
  std::vector<std::string> parts;
  for (std::string& p : splitText(replaceAllText(path, "\\", "/"), '/'))
    if (!p.empty()) parts.push_back(std::move(p));
  if (parts.empty()) return "Brisalune";
  if (parts.size() == 1) return parts[0];
  return parts[parts.size() - 2] + "/" + parts.back();
}

std::string DownloadLocation::displayLabel() const { return shortLabel(displayPath()); }
std::string DownloadLocation::displayPath() const { return _chosen ? *_chosen : _defaultRootSync(); }
std::string DownloadLocation::defaultLabel() const { return shortLabel(_defaultRootSync()); }

// Writes a real file, because permission bits alone do not tell of a read-only mount, for example.
// The time in its name keeps it apart from the viewer's files.
bool DownloadLocation::_canCreateFilesIn(const std::string& folder) {
  fs::path probe = fs::path(folder) / (".brisalune-write-test-" + std::to_string(base::clock().wallMs() * 1000));
  bool ok = false;
  {
    // The inner block closes the stream before the removal, as Windows refuses to delete an open
    // file.
    std::ofstream out(probe, std::ios::binary);
    ok = out.good() && out.flush().good();
  }
  std::error_code ec;
  fs::remove(probe, ec);
  return ok;
}

base::Task<FolderPickOutcome> DownloadLocation::pickFolder() {
  auto pick = [] { return platform::filePicker().pickFolder(tr("Download folder")); };
  auto picking = FilePick::once(pick);
  std::optional<std::optional<fs::path>> picked = co_await picking;
  if (!picked || !*picked || (*picked)->empty()) co_return FolderPickOutcome::cancelled;
  std::string path = (*picked)->string();
  // The bare filesystem root is refused, and so is a content URI, which is not a path that file
  // calls can open.
  if (path == "/" || startsWith(path, "content://")) co_return FolderPickOutcome::unusable;
  // Tested before choose(), so an unusable folder leaves the current choice and the files as they
  // are.
  if (!_canCreateFilesIn(path)) co_return FolderPickOutcome::unusable;
  co_await choose(path);
  co_return FolderPickOutcome::chosen;
}

base::Task<> DownloadLocation::choose(std::optional<std::string> path) {
  // Must be resolved before _chosen changes; afterwards the old root could no longer be told.
  std::string oldRoot = co_await resolveRoot();
  _chosen = path;
  notify();
  if (auto prefs = AppStorage::prefs()) {
    // No path means back to the default, so the key is removed rather than stored empty.
    if (path)
      prefs->setString(kRootKey, *path);
    else
      prefs->remove(kRootKey);
  }
  std::string newRoot = co_await resolveRoot();
  // Compares resolved roots: picking the default folder by hand changes the setting but moves
  // nothing.
  if (newRoot != oldRoot) co_await migrateCompletedDownloads(oldRoot);
}

base::Task<> DownloadLocation::migrateIfNeeded() {
  // Captures nothing and fetches the instance itself, so the coroutine depends on no variable of
  // its caller while suspended.
  auto work = []() -> base::Task<> {
    try {
      auto& self = instance();
      co_await self.load();
      auto prefs = AppStorage::prefs();
      bool done = prefs && prefs->getBool(kMigratedKey).value_or(false);
      // Runs whether or not the flag is set; the flag only saves writing it again. An exception
      // skips the write, is logged and does not reach the caller.
      co_await self.migrateCompletedDownloads();
      if (!done && prefs) prefs->setBool(kMigratedKey, true);
    } catch (const std::exception& e) {
      base::debugLog("download", std::string("folder migration stopped: ") + QoeFault::scrub(e.what()));
    }
  };
  co_await migration().run(work);
}

}  // namespace bl
