/*
 * Reads the published manifest, decides whether it holds a newer build for this kind of
 * installation, and publishes the result through available(). At launch the path is checkOnLaunch,
 * claimDailySlot, fetch, then offer, which drops old or skipped releases and may pass the rest to
 * the silent update. The skipped version and the time of the last check live in the preferences
 * store; the detected package kind is cached for the process. Failures in the feed or the store
 * are logged or treated as no answer, so they do not stop the program.
 */
#include "core/update/update_check.h"

#include <glib.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "base/async/clock.h"
#include "base/json/json.h"
#include "base/log/log.h"
#include "core/api/api_client.h"
#include "core/edition.h"
#include "core/service_host.h"
#include "core/storage/app_storage.h"
#include "core/update/silent_update.h"
#include "core/update/update_download.h"
#include "core/version.h"
#include "platform/http/http_client.h"
#include "platform/prefs/prefs.h"

namespace bl {

namespace fs = std::filesystem;

namespace {

void log(std::string_view line) { base::debugLog("update", line); }

// A manifest is a few kilobytes; anything much larger is not one.
constexpr std::int64_t kFeedBytes = 256 * 1024;

// kindKnown is separate from kind because an empty kind is itself a valid result: not installed
// from a package.
struct State {
  bool kindKnown = false;
  std::optional<std::string> kind;
  bool launchChecked = false;
};

State& s() {
  static State state;
  return state;
}

// g_strstrip works in place, shifting the text to the front and writing a NUL after it without
// changing the string's size. Returning through c_str() cuts the leftover bytes off.
std::string trimmed(std::string_view text) {
  std::string t(text);
  g_strstrip(t.data());
  return t.c_str();
}

// Accepts lower-case hex only, so callers must fold the case first, as parse() does.
bool validDigest(const std::string& d) {
  static const std::regex hex("^[0-9a-f]{64}$");
  return std::regex_match(d, hex);
}

// Removes one leading mark and the space around it: "- Faster start" becomes "Faster start". Only
// the first match goes, so "- * x" keeps its star.
std::string stripBullet(std::string_view text) {
  std::string t = trimmed(text);
  static const char* const kMarks[] = {"\u2022", "\u2023", "-", "*", "\u2013", "\u2014"};
  for (const char* mark : kMarks) {
    if (t.rfind(mark, 0) == 0) {
      // The length is counted in bytes, as some marks take three bytes in UTF-8.
      t = t.substr(std::char_traits<char>::length(mark));
      break;
    }
  }
  return trimmed(t);
}

// Plain ASCII comparison, independent of the locale and well defined for the negative char values
// that UTF-8 bytes can have, unlike std::isspace.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Splits one line into sentences at white space after ".", "!" or "?" that
// precedes a capital, a digit, a quote or "(".
std::vector<std::string> sentences(const std::string& line) {
  // "Fixed login. Added v2.1 support. see help" gives "Fixed login." and "Added v2.1 support. see
  // help": the dot in 2.1 has no space after it, and "see" starts in lower case.
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (!isSpace(line[i]) || i == 0) continue;
    const char before = line[i - 1];
    if (before != '.' && before != '!' && before != '?') continue;
    std::size_t j = i;
    while (j < line.size() && isSpace(line[j])) ++j;
    // Only white space is left, so there is no further sentence; the push after the loop takes the
    // remainder and trims it.
    if (j >= line.size()) break;
    const char next = line[j];
    // The curly opening quote is three bytes in UTF-8, hence the compare over three bytes instead
    // of a test on next.
    const bool opens = (next >= 'A' && next <= 'Z') || (next >= '0' && next <= '9') || next == '"' || next == '(' ||
                       line.compare(j, 3, "\u201C") == 0;
    if (!opens) {
      // Stops one short because the loop's increment then moves on to j.
      i = j - 1;
      continue;
    }
    out.push_back(trimmed(std::string_view(line).substr(start, i - start)));
    start = j;
    i = j - 1;
  }
  out.push_back(trimmed(std::string_view(line).substr(start)));
  std::erase_if(out, [](const std::string& p) { return p.empty(); });
  return out;
}

// The answered flag separates "there is no update" from "could not find out". A 404 or a manifest
// without a matching entry counts as answered; other statuses, malformed text and network errors
// do not.
base::Task<UpdateFetch> readFeed(std::string url) {
  platform::HttpClient client({.userAgent = ApiClient::userAgent});
  try {
    platform::Request req{
        .method = "GET",
        .url = url,
        .headers = {{"accept", "application/json"}, {"cache-control", "no-cache"}, {"pragma", "no-cache"}}};
    req.limits = {.connectMs = UpdateCheck::kReadMs, .headMs = UpdateCheck::kReadMs};
    auto sending = client.send(std::move(req));
    platform::Response response = co_await sending;
    if (response.status() == 404) {
      client.abortAll();
      co_return UpdateFetch{std::nullopt, true};
    }
    if (response.status() != 200) {
      client.abortAll();
      co_return UpdateFetch{std::nullopt, false};
    }
    // The size limit and the time limit both apply to the body, so an oversized or stalled reply
    // cannot hold up the check.
    auto reading = response.readAll(UpdateCheck::kReadMs, kFeedBytes);
    std::string body = co_await reading;
    client.abortAll();
    const auto& kind = UpdateCheck::linuxPackage();
    if (auto info = UpdateCheck::parse(body, kind)) co_return UpdateFetch{std::move(info), true};
    // parse() returns nothing both for a missing entry and for a broken one; lacksEntry() tells
    // them apart.
    co_return UpdateFetch{std::nullopt, UpdateCheck::lacksEntry(body, kind)};
  } catch (const std::exception& e) {
    log(std::string("feed unavailable: ") + e.what());
  }
  client.abortAll();
  co_return UpdateFetch{std::nullopt, false};
}

}  // namespace

// Strictly greater, so the build that is already running is not offered to itself.
bool UpdateInfo::isNewer() const { return UpdateCheck::currentBuildNumber() < latestVersionCode; }

// The manifest's own list wins; the free text is split only when that list is empty.
std::vector<std::string> UpdateInfo::bullets() const {
  return noteList.empty() ? UpdateCheck::splitNotes(notes) : noteList;
}

// The shared offer that views can observe: offer() and reveal() fill it, skip() clears it.
base::Value<std::optional<UpdateInfo>>& UpdateCheck::available() {
  static base::Value<std::optional<UpdateInfo>> value;
  return value;
}

std::string UpdateCheck::feedUrl() {
  return siteRoot() + (AppEdition::amharic ? "/app/lenaru/version.json" : "/app/version.json");
}

// Swaps the last path segment, so the beta manifest sits beside the main one: "/app/version.json"
// becomes "/app/version-beta.json".
std::string UpdateCheck::betaFeedUrl() {
  std::string url = feedUrl();
  return url.substr(0, url.rfind('/') + 1) + "version-beta.json";
}

std::optional<UpdateInfo> UpdateCheck::parse(std::string_view body, const std::optional<std::string>& kind,
                                             std::string_view block) {
  try {
    auto root = base::parseJson(body);
    if (!root || !root->is_object()) return std::nullopt;
    const base::Json* b = base::member(*root, block);
    if (!b || !b->is_object()) return std::nullopt;
    const base::Json* package = nullptr;
    if (kind) {
      package = base::member(*b, *kind);
      if (!package || !package->is_object()) return std::nullopt;
    }
    const base::Json* code = base::member(*b, "latestVersionCode");
    if (!code || !code->is_number_integer()) return std::nullopt;
    const base::Json* url =
        package && base::member(*package, "url") ? base::member(*package, "url") : base::member(*b, "url");
    if (!url || !url->is_string() || url->get<std::string>().rfind("https://", 0) != 0) return std::nullopt;
    // The digest is taken from the same level as the package and never borrowed from the block,
    // because it has to describe that package's file.
    const base::Json* digestSource = package ? package : b;
    std::string digest;
    if (const base::Json* d = base::member(*digestSource, "sha256"); d && d->is_string()) {
      digest = trimmed(d->get<std::string>());
      for (char& c : digest) c = char(g_ascii_tolower(c));
    }
    if (!validDigest(digest)) {
      // A package without a valid digest is rejected; without a package the digest is left empty
      // and the release is kept.
      if (package) return std::nullopt;
      digest.clear();
    }
    UpdateInfo info;
    info.latestVersionCode = code->get<std::int64_t>();
    info.latestVersionName = base::readString(*b, "latestVersionName").value_or("");
    info.url = url->get<std::string>();
    info.sha256 = digest;
    const base::Json* notesSource = b;
    // When the block has no notes of its own, those at the root are used, but only if both carry
    // the same version name. With "2.1" in the block and "2.0" at the root, the notes would
    // describe another release and stay unused. The check for an empty name keeps two blank names
    // from matching.
    if (!base::member(*b, "notes") && !base::member(*b, "notesList") && !info.latestVersionName.empty() &&
        base::readString(*root, "latestVersionName") == info.latestVersionName) {
      notesSource = &*root;
    }
    info.notes = base::readString(*notesSource, "notes").value_or("");
    if (const base::Json* list = base::member(*notesSource, "notesList"); list && list->is_array()) {
      for (const auto& item : *list) {
        // An entry that is not a string, or is empty once its bullet is gone, is dropped without
        // rejecting the release.
        if (!item.is_string()) continue;
        std::string line = stripBullet(item.get<std::string>());
        if (!line.empty()) info.noteList.push_back(std::move(line));
      }
    }
    return info;
  } catch (...) {
    return std::nullopt;
  }
}

// True if the "linux" block is absent, or if it is an object without this package kind. Unreadable
// JSON gives false, since it proves nothing about what is published.
bool UpdateCheck::lacksEntry(std::string_view body, const std::optional<std::string>& kind) {
  auto root = base::parseJson(body);
  if (!root || !root->is_object()) return false;
  const base::Json* b = base::member(*root, "linux");
  if (!b) return true;
  return kind && b->is_object() && !base::member(*b, *kind);
}

base::Task<UpdateFetch> UpdateCheck::fetch() {
  auto main = readFeed(feedUrl());
  UpdateFetch answer = co_await main;
  if (!AppEdition::amharic && betaTester()) {
    auto beta = readFeed(betaFeedUrl());
    UpdateFetch b = co_await beta;
    // The beta build wins only with a higher code; on a tie the main release stays. A beta result
    // also stands in when the main feed failed, while a failed beta read leaves the main answer as
    // it was.
    if (b.info && (!answer.info || answer.info->latestVersionCode < b.info->latestVersionCode)) {
      co_return UpdateFetch{std::move(b.info), true};
    }
  }
  co_return answer;
}

base::Task<void> UpdateCheck::checkOnLaunch() {
  if (s().launchChecked) co_return;
  // Set before the first suspension, so a second call during the check returns at once.
  s().launchChecked = true;
  // Runs ahead of the daily limit, so an install fault is reported even on launches that skip the
  // check.
  base::spawn(UpdateDownload::reportInstallFault());
  try {
    // The slot is used up before the fetch, so a failed fetch is not retried at launch until the
    // next day.
    auto claiming = claimDailySlot();
    bool claimed = co_await claiming;
    if (!claimed) co_return;
    auto fetching = fetch();
    UpdateFetch f = co_await fetching;
    if (f.info) {
      auto offering = offer(*f.info);
      co_await offering;
    }
  } catch (const std::exception& e) {
    log(std::string("check skipped: ") + e.what());
  }
}

// Returns whether the launch check may run now, and records the time if so. Without a preferences
// store there is no limit.
base::Task<bool> UpdateCheck::claimDailySlot() {
  auto prefs = AppStorage::prefs();
  if (!prefs) co_return true;
  const std::int64_t last = prefs->getInt(kCheckedKey).value_or(0);
  const std::int64_t now = base::clock().wallMs();
  const std::int64_t elapsed = now - last;
  // A stored time in the future gives a negative elapsed value and lets the check run; otherwise a
  // clock that was set back could block checks for a long time. With no stored time, last is 0 and
  // the day has long passed.
  if (elapsed > 0 && elapsed < kDayMs) co_return false;
  prefs->setInt(kCheckedKey, now);
  co_return true;
}

base::Task<void> UpdateCheck::offer(UpdateInfo info) {
  if (!info.isNewer()) co_return;
  auto asking = isSkipped(info.latestVersionCode);
  const bool skipped = co_await asking;
  // A version the viewer chose to skip is not offered, nor staged for a silent install.
  if (skipped) co_return;
  // Published before staging starts, so the offer does not wait for the download. The value is
  // passed by name here because it is moved from on the next line.
  available().set(info);
  if (SilentUpdate::supported()) base::spawn(SilentUpdate::stage(std::move(info)));
}

// Shows a release regardless of an earlier skip, clearing the remembered code first. Unlike
// offer(), it neither compares build numbers nor stages anything.
base::Task<void> UpdateCheck::reveal(UpdateInfo info) {
  auto clearing = unskip();
  co_await clearing;
  available().set(std::move(info));
}

base::Task<void> UpdateCheck::skip(std::int64_t code) {
  // The offer disappears first, so it goes away for this session even if the choice cannot be
  // saved.
  available().set(std::nullopt);
  try {
    auto prefs = AppStorage::prefs();
    // Thrown only to share the log line in the handler below; it does not leave this method.
    if (!prefs) throw std::runtime_error("no preferences store");
    prefs->setInt(kSkippedKey, code);
  } catch (const std::exception& e) {
    log(std::string("skip not remembered: ") + e.what());
  }
  co_return;
}

base::Task<void> UpdateCheck::unskip() {
  try {
    auto prefs = AppStorage::prefs();
    if (!prefs) throw std::runtime_error("no preferences store");
    prefs->remove(kSkippedKey);
  } catch (const std::exception& e) {
    log(std::string("skip not cleared: ") + e.what());
  }
  co_return;
}

base::Task<bool> UpdateCheck::isSkipped(std::int64_t code) {
  try {
    auto prefs = AppStorage::prefs();
    // Matches one exact code, so a later release is offered again. A missing store or value
    // compares as not skipped, and so does a failed read.
    co_return prefs && prefs->getInt(kSkippedKey) == code;
  } catch (...) {
    co_return false;
  }
}

// Breaks on either line-end character; the empty piece between "\r" and "\n" is dropped with the
// other blank lines. A text that comes down to one line is split into sentences instead, so it can
// still be shown as bullets.
std::vector<std::string> UpdateCheck::splitNotes(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // At the last line end is text.size(), so start becomes size + 1 and the loop stops; empty text
  // passes through once and adds nothing.
  while (start <= text.size()) {
    auto end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = text.size();
    std::string line = stripBullet(text.substr(start, end - start));
    if (!line.empty()) lines.push_back(std::move(line));
    start = end + 1;
  }
  if (lines.size() == 1) return sentences(lines[0]);
  return lines;
}

// The build number follows the last "+" of the version: "1.4.0+37" gives 37. With no "+", nothing
// after it, or trailing characters as in "+37b", the result is 0, and any release with a positive
// code then counts as newer.
std::int64_t UpdateCheck::currentBuildNumber() {
  const std::string v = kAppVersion;
  auto plus = v.rfind('+');
  if (plus == std::string::npos || plus + 1 >= v.size()) return 0;
  char* end = nullptr;
  long long n = std::strtoll(v.c_str() + plus + 1, &end, 10);
  return *end == '\0' ? n : 0;
}

std::optional<std::string> UpdateCheck::linuxPackageOf(const std::map<std::string, std::string>& env,
                                                       const fs::path& executable) {
  // An AppImage sets this variable when it runs, and it belongs to no package manager, so it is
  // ruled out first.
  if (auto it = env.find("APPIMAGE"); it != env.end() && !it->second.empty()) return std::nullopt;
  const std::string exe = executable.string();
  if (exe.rfind("/opt/brisalune/", 0) != 0) return std::nullopt;
  // dpkg keeps a list of installed paths per package, and the file name may carry the
  // architecture. A missing list leaves the stream failed and the loop does not start.
  for (const char* name : {"brisalune", "brisalune:amd64"}) {
    std::ifstream list(std::string("/var/lib/dpkg/info/") + name + ".list");
    for (std::string line; list && std::getline(list, line);) {
      // The whole line must equal the path, so the caller has to pass the resolved path of the
      // executable. The returned "deb" is also the key that parse() looks up in the manifest.
      if (line == exe) return "deb";
    }
  }
  std::error_code ec;
  if (fs::exists("/usr/bin/rpm", ec)) {
    gchar* out = nullptr;
    gint status = 0;
    // Asks rpm which package owns the executable, printing just the name. The arguments go
    // straight to the process without a shell, so the path needs no quoting.
    const gchar* argv[] = {"/usr/bin/rpm", "-qf", "--qf", "%{NAME}", exe.c_str(), nullptr};
    if (g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr, &out,
                     nullptr, &status, nullptr)) {
      // Both the exit status and the name must fit, because rpm also prints a message when no
      // package owns the file.
      const bool rpm = g_spawn_check_wait_status(status, nullptr) && out && trimmed(out) == "brisalune";
      g_free(out);
      if (rpm) return "rpm";
    }
  }
  return std::nullopt;
}

const std::optional<std::string>& UpdateCheck::linuxPackage() {
  if (!s().kindKnown) {
    // Set before the attempt, so a failure is remembered as "no package" and detection is not
    // repeated.
    s().kindKnown = true;
    try {
      std::map<std::string, std::string> env;
      if (const char* a = std::getenv("APPIMAGE")) env["APPIMAGE"] = a;
      // Resolves the link to the real path, which the package lists are compared with; it throws
      // on failure, and the handler below logs that.
      s().kind = linuxPackageOf(env, fs::canonical("/proc/self/exe"));
      log(s().kind ? "installed as " + *s().kind : std::string("not installed by a package manager"));
    } catch (const std::exception& e) {
      log(std::string("could not tell how this build was installed: ") + e.what());
    }
  }
  return s().kind;
}

// Also forgets the package kind, so the next linuxPackage() call detects it afresh unless a test
// sets it.
void UpdateCheck::resetForTest() {
  s() = State{};
  available().set(std::nullopt);
  betaTester.reset();
}

// Marks the kind as known so that detection is bypassed. An empty value means no package, which
// also makes SilentUpdate::supported() true.
void UpdateCheck::setLinuxPackageForTest(std::optional<std::string> kind) {
  s().kindKnown = true;
  s().kind = std::move(kind);
}

}  // namespace bl
