/*
 * Finds what is left of a download on disk and hands its folder to an opener. revealDownload asks
 * revealTarget for the file, its part file or the parent folder, in that order, and reduces the
 * answer to a folder. The opener is one process-wide function object that tests can swap, so a
 * replacement lasts until it is set again.
 */
#include "features/download/download_reveal.h"

#include <glib.h>

#include <filesystem>

#include "base/log/log.h"
#include "core/i18n/tr.h"

namespace bl {

namespace {

namespace fs = std::filesystem;

bool isFile(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

bool isFolder(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

std::string parentOf(const std::string& path) {
  auto slash = path.rfind('/');
  // A path with no parent to offer comes back unchanged: "/film.mkv" stays "/film.mkv", which
  // revealTarget reads as no folder.
  if (slash == std::string::npos || slash == 0) return path;
  return path.substr(0, slash);
}

bool spawnDetached(std::vector<std::string> argv) {
  std::vector<gchar*> args;
  // The pointers reach into argv's own strings, so argv must stay untouched until the spawn
  // returns.
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  GError* error = nullptr;
  // Success means the program was launched, not that a window opened.
  if (!g_spawn_async(
          nullptr, args.data(), nullptr,
          static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL),
          nullptr, nullptr, nullptr, &error)) {
    base::debugLog("download", std::string("reveal: ") + (error ? error->message : "could not start"));
    g_clear_error(&error);
    return false;
  }
  return true;
}

DownloadReveal::Opener& opener() {
  static DownloadReveal::Opener o = spawnDetached;
  return o;
}

}  // namespace

void DownloadReveal::setOpenerForTest(Opener o) { opener() = o ? std::move(o) : Opener(spawnDetached); }

RevealTarget revealTarget(const std::string& path) {
  if (isFile(path)) return {path, true};
  // The answer names the finished file even though the part file is what exists; revealDownload
  // needs just its parent.
  if (isFile(path + ".part")) return {path, true};
  std::string parent = parentOf(path);
  if (parent != path && isFolder(parent)) return {parent, false};
  return {};
}

base::Task<bool> revealDownload(std::string path) {
  RevealTarget target = revealTarget(path);
  if (target.path.empty()) {
    base::debugLog("download", "reveal: neither the file nor its folder is there");
    co_return false;
  }
  std::string folder = target.isFile ? parentOf(target.path) : target.path;
  co_return opener()({"xdg-open", folder});
}

std::string revealLabel() { return tr("Show in files"); }

}  // namespace bl
