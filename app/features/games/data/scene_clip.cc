/*
 * Turns a playlist address into a local clip file with two plain requests. The playlist is read
 * and its map address checked first, so a bad playlist leaves the folder and its last clip alone.
 * Only then is the folder opened, old clips swept and the segment streamed into a part file that
 * is renamed at the end. After opening, the work goes through the folder's descriptor, so a path
 * swapped meanwhile cannot redirect it.
 */
#include "features/games/data/scene_clip.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/async/clock.h"
#include "base/log/log.h"
#include "platform/http/http_client.h"

namespace bl {

namespace fs = std::filesystem;

namespace {

constexpr std::int64_t kConnectMs = 10'000;
constexpr std::int64_t kAnswerMs = 30'000;
// 1,048,576 bytes, the cap on the playlist text held in memory.
constexpr std::int64_t kPlaylistBytes = 1 << 20;

bool webAddress(const std::string& address) {
  const char* scheme = g_uri_peek_scheme(address.c_str());  // lower-cased and interned
  // An address without a scheme gives null, which becomes "" and is refused.
  const std::string s = scheme ? scheme : "";
  return s == "http" || s == "https";
}

// The leftovers of earlier downloads: "clip-*.m4s" and "clip-*.m4s.part".
bool clipName(std::string_view name) {
  if (!name.starts_with("clip-")) return false;
  return name.ends_with(".m4s") || name.ends_with(".m4s.part");
}

// Owns one descriptor and closes it on every way out, exceptions included. Copying is deleted
// because two owners would close the same number twice.
class Fd {
 public:
  explicit Fd(int fd = -1) : _fd(fd) {}
  Fd(const Fd&) = delete;
  ~Fd() {
    if (_fd >= 0) ::close(_fd);
  }
  int get() const { return _fd; }

 private:
  int _fd;
};

// Opens the folder itself, never through a link, and checks it is this user's.
int openFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) throw SceneClipError("clip folder not opened: " + folder.string());
  struct stat st {};
  // Checks the opened descriptor, not the path, so the folder checked is the folder used. Mode
  // 0755 & 077 leaves 055 and is refused; 0700 leaves 0.
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
    ::close(fd);
    throw SceneClipError("clip folder refused: " + folder.string());
  }
  return fd;
}

// Removes the regular clip files directly in the folder; links and folders stay as they are.
void sweep(int dirFd) {
  // closedir closes the descriptor it reads from; the copy keeps dirFd open for the caller.
  const int listFd = ::dup(dirFd);
  if (listFd < 0) return;
  DIR* dir = ::fdopendir(listFd);
  if (!dir) {
    ::close(listFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (!clipName(name)) continue;
    struct stat st {};
    // The name alone is not enough: a link or folder called clip-x.m4s is skipped.
    if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    ::unlinkat(dirFd, name.c_str(), 0);
  }
  ::closedir(dir);
}

void writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than offered, so the loop continues from done.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw SceneClipError("clip not written");
    done += std::size_t(n);
  }
}

}  // namespace

std::optional<fs::path> sceneClipFolder() {
  const fs::path dir = fs::path(g_get_user_cache_dir()) / "brisalune" / "games-scene";
  std::error_code ec;
  fs::create_directories(dir.parent_path(), ec);
  // Plain mkdir sets 0700 at creation. An existing entry is accepted here only to be examined
  // below.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
    base::debugLog("games", "clip folder refused: " + dir.string() + " is not a folder of this user");
    return std::nullopt;
  }
  // An own folder with wider rights is tightened here, while openFolder refuses one.
  if ((st.st_mode & 077) != 0 && ::chmod(dir.c_str(), 0700) != 0) return std::nullopt;
  return dir;
}

std::string sceneMapAddress(const std::string& playlist, const std::string& clipAddress) {
  static const std::string kMap = "#EXT-X-MAP:URI=\"";
  std::optional<std::string> map;
  for (std::size_t at = playlist.find(kMap); at != std::string::npos; at = playlist.find(kMap, at + 1)) {
    const std::size_t start = at + kMap.size();
    const std::size_t end = playlist.find('"', start);
    if (end == std::string::npos) break;
    // An empty URI is passed over and the search goes on to the next map line.
    if (end > start) {
      map = playlist.substr(start, end - start);
      break;
    }
  }
  if (!map) throw SceneClipError("no EXT-X-MAP");
  GError* error = nullptr;
  char* resolved = g_uri_resolve_relative(clipAddress.c_str(), map->c_str(), G_URI_FLAGS_NONE, &error);
  if (!resolved) {
    const std::string why = error ? error->message : "unreadable";
    g_clear_error(&error);
    throw SceneClipError("map address not resolved: " + why);
  }
  std::string out = resolved;
  g_free(resolved);
  // Checked after resolving, because an absolute map address brings its own scheme and replaces
  // the playlist's.
  if (!webAddress(out)) throw SceneClipError("map address refused: " + out);
  return out;
}

base::Task<fs::path> fetchSceneClip(std::string clipAddress, fs::path folder) {
  if (!webAddress(clipAddress)) throw SceneClipError("clip address refused: " + clipAddress);
  platform::ClientOptions options{.limits = {.connectMs = kConnectMs, .headMs = kAnswerMs, .bodyIdleMs = kAnswerMs}};
  platform::HttpClient client(options);
  platform::Request list{.url = clipAddress};
  platform::Response listed = co_await client.send(list);
  if (listed.status() != 200) throw SceneClipError(std::to_string(listed.status()));
  const std::string playlist = co_await listed.readAll(kAnswerMs, kPlaylistBytes);
  if (!g_utf8_validate(playlist.data(), gssize(playlist.size()), nullptr)) throw SceneClipError("playlist not UTF-8");
  const std::string segment = sceneMapAddress(playlist, clipAddress);

  const Fd dir(openFolder(folder));
  sweep(dir.get());
  const std::string name = "clip-" + std::to_string(base::clock().wallMs() * 1000) + ".m4s";
  const std::string part = name + ".part";
  // O_EXCL fails on an existing name, so no file is ever overwritten.
  const Fd out(::openat(dir.get(), part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (out.get() < 0) throw SceneClipError("clip file not made");
  try {
    platform::Request get{.url = segment};
    platform::Response answer = co_await client.send(get);
    if (answer.status() != 200) throw SceneClipError(std::to_string(answer.status()));
    while (auto chunk = co_await answer.next()) writeAll(out.get(), *chunk);
    // Renaming within one folder is atomic, so the final name appears only once all chunks are
    // written.
    if (::renameat(dir.get(), part.c_str(), dir.get(), name.c_str()) != 0) throw SceneClipError("clip not renamed");
  } catch (...) {
    // A part file is never taken for a clip; none is left behind either.
    ::unlinkat(dir.get(), part.c_str(), 0);
    throw;
  }
  co_return folder / name;
}

}  // namespace bl
