/*
 * Downloads a release into a ".part" file, checks its length and SHA-256 digest, and renames it to
 * its final name once both hold. Progress and outcome go through one shared observable state,
 * which the installing code also reads to find the staged file. start() runs as a coroutine, and
 * cancel() reaches it through a flag and the shared HTTP client. A run number keeps a superseded
 * download from overwriting newer state. restore() takes the other way to the ready stage: it
 * looks for a file staged earlier and hashes it again before adopting it.
 */
#include "core/update/update_download.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "base/async/clock.h"
#include "base/async/worker.h"
#include "base/log/log.h"
#include "core/api/api_client.h"
#include "core/i18n/tr.h"
#include "platform/http/http_client.h"

namespace bl {

namespace fs = std::filesystem;

namespace {

void log(std::string_view line) { base::debugLog("update", line); }

struct State {
  bool cancelled = false;
  std::shared_ptr<platform::HttpClient> client;
  // Counts the downloads started and the resets: a download publishes only while it is the last.
  int run = 0;
};

State& s() {
  static State state;
  return state;
}

void publish(UpdateDownloadState next) { UpdateDownload::state().set(std::move(next)); }
// A download passes the number it drew in start(). If it drew 3 and resetForTest() has since
// raised the counter to 4, its late result is dropped.
void publishFor(int run, UpdateDownloadState next) {
  if (s().run == run) publish(std::move(next));
}

std::string sha256Of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  GChecksum* sum = g_checksum_new(G_CHECKSUM_SHA256);
  char buf[1 << 16];
  // The last block is usually short: read() then reports failure although gcount() still holds
  // bytes. A 70,000-byte file gives 65,536, then a failed read with 4,464, then a count of 0 that
  // ends the loop.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    g_checksum_update(sum, reinterpret_cast<const guchar*>(buf), gssize(in.gcount()));
  }
  std::string hex = g_checksum_get_string(sum);
  g_checksum_free(sum);
  return hex;
}

void removeQuietly(const fs::path& p) {
  std::error_code ec;
  fs::remove(p, ec);
}

}  // namespace

std::optional<double> UpdateDownloadState::fraction() const {
  // The total is 0 when the server declared no length, and the viewer then gets no fraction
  // instead of a division by zero. With 262,144 of 524,288 bytes the result is 0.5.
  if (total < 1) return std::nullopt;
  return std::clamp(double(received) / double(total), 0.0, 1.0);
}

base::Value<UpdateDownloadState>& UpdateDownload::state() {
  static base::Value<UpdateDownloadState> value;
  return value;
}

std::string UpdateDownload::stagedName(std::int64_t code, const std::optional<std::string>& kind) {
  // An empty kind equals neither string and so falls through to the AppImage name.
  const std::string ext = kind == "deb" ? ".deb" : kind == "rpm" ? ".rpm" : ".AppImage";
  return "brisalune-" + std::to_string(code) + ext;
}

std::optional<fs::path> UpdateDownload::stagingFolder() {
  const fs::path dir = fs::path(g_get_user_cache_dir()) / "brisalune" / "updates";
  std::error_code ec;
  fs::create_directories(dir.parent_path(), ec);
  // mkdir() sets the mode as the folder is made, so it is not open to others even briefly. An
  // existing folder is accepted here and has to pass the checks below.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat st {};
  // lstat() looks at the entry itself, so a link fails the folder test even when it points to a
  // proper folder.
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    log("staging folder refused: " + dir.string() + " is not a folder of this user");
    return std::nullopt;
  }
  // Bits for group or others are taken away rather than refused: 0777 & 077 is 077, so the folder
  // is set back to 0700.
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return std::nullopt;
  return dir;
}

bool UpdateDownload::ownedByUs(const fs::path& file) {
  struct stat st {};
  return ::lstat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid();
}

base::Task<bool> UpdateDownload::matches(fs::path file, std::string digest) {
  // Downloaded code is never trusted without a digest.
  if (digest.empty()) co_return false;
  auto hashing = base::onWorker([file] { return sha256Of(file); });
  const std::string hex = co_await hashing;
  // GLib yields lower-case hex and the comparison is exact, so a digest in upper case would not
  // match. An unreadable file throws out of sha256Of(), and the callers handle that.
  co_return hex == digest;
}

void UpdateDownload::minimise() {
  if (!state().get().minimised) state().update([](UpdateDownloadState& st) { st.minimised = true; });
}

void UpdateDownload::expand() {
  if (state().get().minimised) state().update([](UpdateDownloadState& st) { st.minimised = false; });
}

bool UpdateDownload::holdsApkFor(const UpdateInfo& release) {
  const auto& path = state().get().filePath;
  if (!path) return false;
  // Compares names alone, not contents: ".../updates/brisalune-2700.deb" is cut to
  // "brisalune-2700.deb". Callers that need the contents checked must also use matches().
  std::string last = *path;
  if (auto cut = last.find_last_of("/\\"); cut != std::string::npos) last = last.substr(cut + 1);
  return last == stagedName(release.latestVersionCode, UpdateCheck::linuxPackage());
}

base::Task<void> UpdateDownload::start(UpdateInfo release, bool background) {
  // Nothing suspends between this test and the publish of the running stage, so a second start()
  // on the same loop returns here.
  if (state().get().stage == UpdateStage::running) co_return;
  s().cancelled = false;
  const int run = ++s().run;
  publish({UpdateStage::running, 0, 0, std::nullopt, background});
  // Declared outside the try block so that the handler can close the descriptor and delete the
  // partial file.
  std::optional<fs::path> part;
  int fd = -1;
  auto client = std::make_shared<platform::HttpClient>(
      platform::ClientOptions{.userAgent = ApiClient::userAgent, .limits = {.connectMs = kStepMs}});
  s().client = client;
  try {
    if (release.sha256.empty()) throw std::runtime_error("artefact has no digest");
    auto dir = stagingFolder();
    if (!dir) throw std::runtime_error(tr("no staging directory"));
    const fs::path target = *dir / stagedName(release.latestVersionCode, UpdateCheck::linuxPackage());
    // restore() looks for the final name, so a half-written file left by a crash is not picked up.
    part = fs::path(target.string() + ".part");
    removeQuietly(*part);
    platform::Request req{.method = "GET", .url = release.url};
    req.limits = {.connectMs = kStepMs, .headMs = kStepMs};
    auto sending = client->send(std::move(req));
    platform::Response response = co_await sending;
    if (response.status() != 200) throw std::runtime_error("apk responded " + std::to_string(response.status()));
    // A missing length becomes 0, which switches off the length check below and leaves the digest
    // to decide.
    const std::int64_t expected = std::max<std::int64_t>(0, response.contentLength().value_or(0));
    // O_NOFOLLOW makes the open fail if a link has appeared under the name since it was removed.
    fd = ::open(part->c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw std::runtime_error("cannot open " + part->string());
    publishFor(run, {UpdateStage::running, 0, expected, std::nullopt, state().get().minimised});
    std::int64_t count = 0, lastBytes = 0, lastAt = base::clock().nowMs();
    for (;;) {
      auto reading = response.next();
      std::optional<std::string> chunk = co_await reading;
      if (!chunk || s().cancelled) break;
      if (::write(fd, chunk->data(), chunk->size()) != ssize_t(chunk->size())) throw std::runtime_error("write failed");
      count += std::int64_t(chunk->size());
      const std::int64_t now = base::clock().nowMs();
      // Progress is published after enough bytes or enough time, whichever comes first. With 64
      // KiB chunks arriving quickly, that is at the fourth one, at 262,144 bytes.
      if (count - lastBytes >= kPublishBytes || now - lastAt >= kPublishMs) {
        lastBytes = count;
        lastAt = now;
        publishFor(run, {UpdateStage::running, count, expected, std::nullopt, state().get().minimised});
      }
    }
    ::fsync(fd);
    ::close(fd);
    // Marks the descriptor as closed, since the checks below can throw and the handler would
    // otherwise close it a second time.
    fd = -1;
    if (s().cancelled) {
      removeQuietly(*part);
      publishFor(run, {});
    } else {
      // With 300,003 bytes declared and 1,000 received, the download fails here before anything is
      // hashed.
      if (expected > 0 && expected != count) {
        throw std::runtime_error("apk truncated at " + std::to_string(count) + " of " + std::to_string(expected) +
                                 " bytes");
      }
      auto checking = matches(*part, release.sha256);
      if (!(co_await checking)) throw std::runtime_error("artefact hash mismatch");
      // The rename stays within one folder, so the final name appears in a single step and with
      // contents that have already matched.
      fs::rename(*part, target);
      publishFor(run, {UpdateStage::ready, count, count, target.string(), state().get().minimised});
    }
  } catch (const std::exception& e) {
    log(std::string("apk download failed: ") + e.what());
    if (fd >= 0) ::close(fd);
    if (part) removeQuietly(*part);
    // Aborting the client can surface as an exception, so a cancelled download ends idle here
    // instead of failed.
    if (s().cancelled) {
      publishFor(run, {});
    } else {
      publishFor(run, {UpdateStage::failed, 0, 0, std::nullopt, state().get().minimised});
    }
  }
  client->abortAll();
  // A later download may have stored its own client by now, and that one must stay reachable for
  // cancel().
  if (s().client == client) s().client.reset();
}

void UpdateDownload::cancel() {
  if (state().get().stage != UpdateStage::running) return;
  // The flag is set before the abort so that the download, once it resumes, can tell a cancel from
  // a network error.
  s().cancelled = true;
  if (s().client) s().client->abortAll();
}

base::Task<void> UpdateDownload::restore(UpdateInfo release) {
  try {
    const auto& now = state().get();
    if (now.stage == UpdateStage::ready) {
      std::error_code ec;
      // A ready file of another release, or one that has vanished, resets the state to idle so
      // that the search below can go on. A running or failed stage is left as it is.
      if (!holdsApkFor(release) || !now.filePath || !fs::exists(*now.filePath, ec)) publish({});
    }
    if (state().get().stage != UpdateStage::idle) co_return;
    auto dir = stagingFolder();
    if (!dir) co_return;
    const fs::path file = *dir / stagedName(release.latestVersionCode, UpdateCheck::linuxPackage());
    std::error_code ec;
    // symlink_status() does not follow links, so even a dangling one counts as present and is then
    // refused by ownedByUs().
    if (!fs::exists(fs::symlink_status(file, ec))) co_return;
    if (!ownedByUs(file)) {
      log("staged artefact refused: " + file.string() + " is not a file of this user");
      co_return;
    }
    const auto size = std::int64_t(fs::file_size(file));
    if (size < 1) co_return;
    auto checking = matches(file, release.sha256);
    if (co_await checking) {
      publish({UpdateStage::ready, size, size, file.string(), false});
    } else {
      removeQuietly(file);
      log("cached artefact failed its hash; discarded");
    }
  } catch (const std::exception& e) {
    log(std::string("no saved apk: ") + e.what());
  }
}

void UpdateDownload::resetForTest() {
  resetInstallForTest();
  // A download still running is cut off and publishes nothing into the next state.
  cancel();
  // Raising the number silences the old download, which may still resume after its flag has been
  // cleared.
  ++s().run;
  s().cancelled = false;
  s().client.reset();
  state().set({});
}

}  // namespace bl
